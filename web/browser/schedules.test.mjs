// The schedule tab on the browser preview: turned on, it runs at once and keeps
// the run; Run now runs it again; turned off, it says how it would run. The tree
// marks a folder on a schedule with a clock that opens it.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { openPage, treeRow as row, useBrowser } from "./harness.mjs";

useBrowser();

describe("schedule tab", () => {
  it("marks a folder on a schedule in the tree, and its mark opens the schedule", async () => {
    const { page, context, problems } = await openPage();
    if ((await row(page, "Acme Store API").getAttribute("aria-expanded")) !== "true") await row(page, "Acme Store API").click();
    assert.equal(await row(page, "Auth").getByTestId("schedule-mark").count(), 0);
    await row(page, "Auth").click({ button: "right" });
    await page.getByRole("menuitem", { name: "Run on a schedule…", exact: true }).click();
    const tab = page.getByTestId("schedule-tab");
    await tab.getByTestId("schedule-every").selectOption("15");
    await tab.getByTestId("schedule-turn-on").click();
    const mark = row(page, "Auth").getByTestId("schedule-mark");
    await tab.getByTestId("schedule-run-count").filter({ hasText: /^1$/ }).waitFor({ timeout: 30_000 });
    await mark.and(page.locator('[title="Every 15 minutes"]')).waitFor();
    assert.equal(await row(page, "Acme Store API").getByTestId("schedule-mark").count(), 0);
    await row(page, "Health check").dblclick();
    await tab.waitFor({ state: "hidden" });
    const expanded = await row(page, "Auth").getAttribute("aria-expanded");
    await mark.click();
    await tab.waitFor();
    assert.equal(await row(page, "Auth").getAttribute("aria-expanded"), expanded);
    await tab.getByTestId("schedule-turn-off").click();
    await mark.waitFor({ state: "detached" });
    assert.deepEqual(problems, []);
    await context.close();
  });

  it("takes the runner tab's settings only from its Run on a schedule…", async () => {
    const { page, context, problems } = await openPage();
    if ((await row(page, "Acme Store API").getAttribute("aria-expanded")) !== "true") await row(page, "Acme Store API").click();
    await row(page, "Auth").click({ button: "right" });
    await page.getByRole("menuitem", { name: "Run…", exact: true }).click();
    const runner = page.getByTestId("runner-tab");
    await runner.getByTestId("run-delay").fill("300");
    await row(page, "Auth").click({ button: "right" });
    await page.getByRole("menuitem", { name: "Run on a schedule…", exact: true }).click();
    const tab = page.getByTestId("schedule-tab");
    assert.equal(await tab.getByTestId("schedule-delay").inputValue(), "0");
    await page.getByRole("tab", { name: /^Auth/ }).first().click();
    await runner.getByTestId("run-schedule").click();
    await tab.getByTestId("schedule-delay").and(page.locator('[value="300"]')).waitFor();
    assert.deepEqual(problems, []);
    await context.close();
  });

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
    // Close to midnight in the page's time zone the next run falls on the next day, shown with its date.
    assert.match(await tab.getByTestId("schedule-state").textContent(), /^Every 5 minutes · next run at (\d{1,2} \S+ )?\d\d:\d\d$/);
    assert.equal(await tab.getByTestId("schedule-run").count(), 1);
    await tab.getByTestId("schedule-run-now").click();
    await tab.getByTestId("schedule-run-count").filter({ hasText: /^2$/ }).waitFor({ timeout: 30_000 });
    await tab.getByTestId("schedule-bar").last().click();
    await tab.getByTestId("run-step").first().waitFor();
    assert.equal(await tab.getByTestId("run-step").count(), 3);
    assert.equal(await tab.getByTestId("schedule-run").first().locator(".schedule-run-head").getAttribute("aria-expanded"), "true");
    await tab.getByTestId("run-save").click();
    await page.getByTestId("toast").filter({ hasText: "Results saved" }).waitFor();
    const saved = await page.evaluate(() => window.__lkSaved);
    assert.match(saved.path, /Auth \d{4}-\d\d-\d\d \d\d-\d\d\.json$/);
    const results = JSON.parse(saved.text);
    assert.deepEqual([results.larkspireRun, results.name, results.collection, results.folder, results.results.length], [1, "Auth", "Acme Store API", "Auth", 3]);
    await tab.getByTestId("schedule-turn-off").click();
    await tab.getByTestId("schedule-pill").filter({ hasText: /^Off$/ }).waitFor();
    assert.deepEqual(problems, []);
    await context.close();
  });
});
