// The runner tab on the browser preview: a folder's requests chosen, run for two
// iterations through the preview's sends, with their steps, test results and the
// check of their answers against the sample's kept description.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { openPage, treeRow as row, useBrowser } from "./harness.mjs";

useBrowser();

describe("runner tab", () => {
  it("runs the chosen requests of a folder for two iterations", async () => {
    const { page, context, problems } = await openPage();
    if ((await row(page, "Acme Store API").getAttribute("aria-expanded")) !== "true") await row(page, "Acme Store API").click();
    await row(page, "Users").click({ button: "right" });
    await page.getByRole("menuitem", { name: "Run…", exact: true }).click();
    const tab = page.getByTestId("runner-tab");
    await tab.waitFor();
    assert.equal(await tab.getByTestId("run-requests-count").textContent(), "5/5");
    await tab.locator(".run-request", { hasText: "Delete user" }).locator("input").uncheck();
    assert.equal(await tab.getByTestId("run-requests-count").textContent(), "4/5");
    await tab.getByTestId("run-iterations").fill("2");
    await tab.getByTestId("run-start").click();
    await tab.getByTestId("run-status").filter({ hasText: /^Done$/ }).waitFor({ timeout: 30_000 });
    const steps = tab.getByTestId("run-step");
    assert.equal(await steps.count(), 8);
    assert.deepEqual(await tab.locator(".run-iteration").allTextContents(), ["Iteration 1", "Iteration 2"]);
    assert.equal(await tab.locator(".run-step-name").allTextContents().then((names) => names.includes("Delete user")), false);
    assert.match(await tab.getByTestId("run-counts").textContent(), /8 requests sent.*2 tests passed.*2 tests failed/);
    await steps.filter({ hasText: "List users" }).first().locator(".run-step-head").click();
    assert.match(await tab.getByTestId("run-step-detail").textContent(), /status is 200/);
    await tab.getByTestId("run-step-body").click();
    assert.match(await tab.locator(".run-step-body").textContent(), /\S/);
    await tab.getByTestId("run-filter").selectOption("failed");
    await tab.getByTestId("run-step").nth(1).waitFor();
    assert.deepEqual(await tab.locator(".run-step-name").allTextContents(), ["Get user", "Get user"]);
    await tab.getByTestId("run-step").first().locator(".run-step-head").click();
    const schema = tab.locator(".run-test.failed", { hasText: "Matches the schema of GET /users/{userId} → 200" });
    assert.match(await schema.textContent(), /id is missing/);
    assert.equal(await tab.getByTestId("run-start").textContent(), "Run again");
    assert.deepEqual(problems, []);
    await context.close();
  });
});
