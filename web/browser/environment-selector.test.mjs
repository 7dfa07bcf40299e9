// The environment selector right of the tab bar and its "Variables in scope" panel, on the browser preview.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { openPage, useBrowser } from "./harness.mjs";

useBrowser();

const row = (page, name) => page.locator(`[data-testid=tree-row]:has([data-testid=tree-name]:text-is("${name}"))`);
const rows = (section) => section.getByTestId("scope-row").evaluateAll((items) => items.map((item) => `${item.querySelector("dt").textContent}=${item.querySelector("dd").textContent}`));

describe("the environment selector", () => {
  it("makes an environment active and shows the variables in scope, secrets hidden until asked", async () => {
    const { page, context, problems } = await openPage();
    const selector = page.getByTestId("environment-selector");
    assert.equal(await selector.textContent(), "No environment");
    await selector.click();
    await page.getByRole("menuitem", { name: "Development" }).click();
    await page.locator("[data-testid=environment-selector]:text-is('Development')").waitFor();

    await page.getByTestId("scope-toggle").click();
    const panel = page.getByTestId("scope-panel");
    assert.equal(await panel.getByTestId("scope-environment").locator("h4").textContent(), "Environment · DevelopmentEdit");
    assert.deepEqual(await rows(panel.getByTestId("scope-environment")), ["baseUrl=http://localhost:8080/v2", "password=••••••", "refundKey=qz_stg_4"]);
    assert.equal(await panel.getByTestId("scope-collection").getByText("The active tab is not in a collection").count(), 1);
    assert.deepEqual(await rows(panel.getByTestId("scope-globals")), ["email=ada@example.com"]);
    await panel.getByTestId("scope-secrets").click();
    assert.deepEqual((await rows(panel.getByTestId("scope-environment")))[1], "password=stg-lockpick");
    await page.keyboard.press("Escape");
    await panel.waitFor({ state: "detached" });

    // With a request of a collection active, its collection's variables are listed too.
    await row(page, "Acme Store API").click();
    await row(page, "Health check").click();
    await page.locator("[data-testid=tab][aria-selected=true]", { hasText: "Health check" }).waitFor();
    await page.getByTestId("scope-toggle").click();
    assert.deepEqual(await rows(panel.getByTestId("scope-collection")), ["baseUrl=https://api.acme-store.example/v2", "orderId=1001", "accessToken=••••••"]);
    // A press outside closes it; Edit opens the collection's variables.
    await page.getByTestId("scope-collection").getByTestId("scope-edit").click();
    await page.getByTestId("place-body-variables").waitFor();
    await panel.waitFor({ state: "detached" });

    await page.getByTestId("environment-selector").click();
    await page.getByRole("menuitem", { name: "No environment" }).click();
    await page.locator("[data-testid=environment-selector]:text-is('No environment')").waitFor();
    await page.getByTestId("scope-toggle").click();
    await panel.getByTestId("scope-environment").getByText("No active environment").waitFor();
    await page.getByTestId("tab-body").click({ position: { x: 5, y: 200 } });
    await panel.waitFor({ state: "detached" });
    assert.deepEqual(problems, []);
    await context.close();
  });
});
