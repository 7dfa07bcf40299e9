// The check against the kept OpenAPI description on the browser preview: the sample
// store's description passes the health check and fails a user without its members.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { openPage, useBrowser } from "./harness.mjs";

useBrowser();

const row = (page, name) => page.locator(`[data-testid=tree-row]:has([data-testid=tree-name]:text-is("${name}"))`);

async function sendSaved(page, name) {
  await row(page, name).dblclick();
  await page.getByTestId("request-url").waitFor();
  await page.evaluate(() => window.larkspireMock.menu("send"));
  await page.getByTestId("response-done").waitFor();
  await page.getByTestId("response-panel-tests").click();
}

describe("the OpenAPI check", () => {
  it("adds a passing and a failing result from the description", async () => {
    const { page, context, problems } = await openPage();
    await row(page, "Acme Store API").click();
    await sendSaved(page, "Health check");
    const passing = page.getByTestId("test-row").filter({ hasText: "Matches the schema of GET /health → 200" });
    await passing.filter({ hasText: "OpenAPI" }).waitFor();
    assert.match(await passing.getAttribute("class"), /test-passed/);
    await row(page, "Users").click();
    await sendSaved(page, "Get user");
    const failing = page.getByTestId("test-row").filter({ hasText: "Matches the schema of GET /users/{userId} → 200" });
    await failing.waitFor();
    assert.match(await failing.getAttribute("class"), /test-failed/);
    assert.equal(await failing.locator(".test-error").textContent(), "$: id is missing\n$: name is missing");
    assert.deepEqual(problems, []);
    await context.close();
  });
});
