// The JSONPath filter above a JSON body on the browser preview, and copying a
// saved request from the sidebar's menu.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { openPage, useBrowser } from "./harness.mjs";

useBrowser();

async function send(page, url) {
  await page.evaluate(() => window.larkspireMock.menu("new_request"));
  const field = page.getByTestId("request-url");
  await field.fill(url);
  await field.press("Control+Enter");
  await page.getByTestId("response-status").filter({ hasText: "200 OK" }).waitFor();
}

const row = (page, name) => page.locator(`[data-testid=tree-row]:has([data-testid=tree-name]:text-is("${name}"))`);

describe("the JSONPath filter", () => {
  it("shows the matches in place of the body, reports errors and closes with Escape", async () => {
    const { page, context, problems } = await openPage();
    await context.grantPermissions(["clipboard-read", "clipboard-write"]);
    await send(page, "https://api.acme-store.example/v2/users");
    const view = page.getByTestId("code-view");
    await page.getByTestId("jsonpath-toggle").click();
    const input = page.getByTestId("jsonpath-input");
    await input.fill("users[?(@.id > 4)].email");
    await page.getByTestId("jsonpath-status").filter({ hasText: "2 matches" }).waitFor();
    await view.getByText('"dennis@example.com",').waitFor();
    await page.getByRole("button", { name: "Copy the body" }).click();
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), '[\n  "dennis@example.com",\n  "barbara@example.com"\n]');
    // An error keeps the last matches and says where it is, counted from 1.
    await input.fill("$.users[0");
    await page.getByTestId("jsonpath-status").filter({ hasText: "The expression has an error near position 10" }).waitFor();
    await view.getByText('"dennis@example.com",').waitFor();
    await input.press("Escape");
    await page.getByTestId("jsonpath-bar").waitFor({ state: "detached" });
    await view.locator(".tok-key", { hasText: '"page"' }).waitFor();
    assert.deepEqual(problems, []);
    await context.close();
  });
});

describe("copy from the sidebar", () => {
  it("opens Copy as code for a saved request and copies it as cURL", async () => {
    const { page, context, problems } = await openPage();
    await context.grantPermissions(["clipboard-read", "clipboard-write"]);
    await page.getByTestId("tree-row").first().click();
    const request = page.locator("[data-testid=tree-row][data-type=request]").first();
    await request.waitFor();
    const name = await request.getByTestId("tree-name").textContent();
    await row(page, name).click({ button: "right" });
    await page.getByRole("menuitem", { name: "Copy as code…" }).click();
    const code = page.getByTestId("copy-code").getByTestId("copy-code-text");
    await code.getByText(/^curl /).first().waitFor();
    await page.getByTestId("copy-code").getByRole("button", { name: "Cancel" }).click();
    await row(page, name).click({ button: "right" });
    await page.getByRole("menuitem", { name: "Copy as cURL" }).click();
    await page.getByTestId("toast").filter({ hasText: "Copied as cURL" }).waitFor();
    assert.match(await page.evaluate(() => navigator.clipboard.readText()), /^curl /);
    assert.deepEqual(problems, []);
    await context.close();
  });
});
