// The schedule tab on the browser preview: turned on, it runs at once and keeps
// the run; Run now runs it again; turned off, it says how it would run.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { openPage, useBrowser } from "./harness.mjs";

useBrowser();

const row = (page, name) => page.locator(`[data-testid=tree-row]:has([data-testid=tree-name]:text-is("${name}"))`);

describe("schedule tab", () => {
  it("runs a folder when turned on and again on Run now", async () => {
    const { page, context, problems } = await openPage();
    if ((await row(page, "Acme Store API").getAttribute("aria-expanded")) !== "true") await row(page, "Acme Store API").click();
    await row(page, "Auth").click({ button: "right" });
    await page.getByRole("menuitem", { name: "Run on a schedule…", exact: true }).click();
    const tab = page.getByTestId("schedule-tab");
    await tab.waitFor();
    assert.equal(await tab.getByTestId("schedule-pill").textContent(), "Off");
    assert.equal(await tab.getByTestId("schedule-state").textContent(), "Turned on, it runs at once, then every hour.");
    await tab.getByTestId("schedule-every").selectOption("5");
    await tab.getByTestId("schedule-turn-on").click();
    await tab.getByTestId("schedule-run-count").filter({ hasText: /^1$/ }).waitFor({ timeout: 30_000 });
    assert.equal(await tab.getByTestId("schedule-pill").textContent(), "On");
    assert.match(await tab.getByTestId("schedule-state").textContent(), /^Every 5 minutes · next run at \d\d:\d\d$/);
    assert.equal(await tab.getByTestId("schedule-run").count(), 1);
    await tab.getByTestId("schedule-run-now").click();
    await tab.getByTestId("schedule-run-count").filter({ hasText: /^2$/ }).waitFor({ timeout: 30_000 });
    await tab.getByTestId("schedule-run").first().locator(".schedule-run-head").click();
    await tab.getByTestId("run-step").first().waitFor();
    assert.equal(await tab.getByTestId("run-step").count(), 3);
    await tab.getByTestId("schedule-turn-off").click();
    await tab.getByTestId("schedule-pill").filter({ hasText: /^Off$/ }).waitFor();
    assert.deepEqual(problems, []);
    await context.close();
  });
});
