// The load tab on the browser preview: opened from the tree and the palette, its
// controls keep their bounds, say what is wrong, and are kept in kv "load.tests".
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { openPage, treeRow as row, useBrowser } from "./harness.mjs";

useBrowser();

const stored = (page) => page.evaluate(() => JSON.parse(window.larkspireMock.kv("load.tests") ?? "{}"));

async function openLoadTab(page, name) {
  if ((await row(page, "Acme Store API").getAttribute("aria-expanded")) !== "true") await row(page, "Acme Store API").click();
  await row(page, name).click({ button: "right" });
  await page.getByRole("menuitem", { name: "Load test…", exact: true }).click();
  const tab = page.getByTestId("load-tab");
  await tab.waitFor();
  return tab;
}

const problems = (tab) => tab.getByTestId("load-problems").locator("li").allTextContents();
// A switch is its label: the box itself is not drawn.
const toggle = (tab, id) => tab.locator("label.switch", { has: tab.page().getByTestId(id) }).click();
const radio = (tab, group, name) => tab.getByTestId(group).getByRole("radio", { name, exact: true });

describe("load tab", () => {
  it("shows the defaults with their bounds, and the problems of numbers out of them", async () => {
    const { page, context, problems: errors } = await openPage();
    const tab = await openLoadTab(page, "Auth");
    assert.equal(await tab.locator("h2").textContent(), "Load test of “Auth”");
    assert.equal(await radio(tab, "load-model", "Users").getAttribute("aria-checked"), "true");
    assert.equal(await radio(tab, "load-profile", "Ramp up").getAttribute("aria-checked"), "true");
    for (const [id, value, min, max, step] of [
      ["load-users", "10", "1", "1000", "1"],
      ["load-think", "500", "0", "600000", "100"],
      ["load-pacing", "0", "0", "3600000", "100"],
      ["load-duration", "1", "0", "1440", "0.5"],
      ["load-ramp", "15", "0", "60", "1"],
    ]) {
      const field = tab.getByTestId(id);
      assert.deepEqual([await field.inputValue(), await field.getAttribute("min"), await field.getAttribute("max"), await field.getAttribute("step")], [value, min, max, step], id);
    }
    assert.equal(await tab.getByTestId("load-duration-unit").inputValue(), "min");
    assert.equal(await tab.getByTestId("load-stop-errors").inputValue(), "50");
    assert.equal(await tab.getByTestId("load-problems").count(), 0);

    await tab.getByTestId("load-users").fill("1001");
    await tab.getByTestId("load-think").fill("600001");
    assert.deepEqual(await problems(tab), ["A test takes from 1 to 1000 users.", "The pause after a request is up to 10 minutes."]);
    await tab.getByTestId("load-users").fill("");
    assert.deepEqual(await problems(tab), ["A test takes from 1 to 1000 users.", "The pause after a request is up to 10 minutes."]);
    await tab.getByTestId("load-users").fill("4.6");
    await tab.getByTestId("load-think").fill("0");
    await tab.getByTestId("load-problems").waitFor({ state: "detached" });
    assert.equal(await tab.getByTestId("load-users").inputValue(), "5");

    await radio(tab, "load-model", "Rate").click();
    assert.equal(await tab.getByTestId("load-users").count(), 0);
    assert.equal(await tab.getByTestId("load-pacing").count(), 0);
    assert.deepEqual([await tab.getByTestId("load-rate").getAttribute("min"), await tab.getByTestId("load-rate").getAttribute("max"), await tab.getByTestId("load-rate").getAttribute("step")], ["0.1", "50000", "0.1"]);
    await tab.getByTestId("load-rate").fill("0");
    await tab.getByTestId("load-max-users").fill("0");
    assert.deepEqual(await problems(tab), ["A test starts up to 50,000 iterations a second.", "A test takes from 1 to 1000 users."]);

    await page.waitForFunction(() => Object.values(JSON.parse(window.larkspireMock.kv("load.tests") ?? "{}")).some((s) => s.model === "rate" && s.maxUsers === 0));
    const kept = Object.values(await stored(page));
    assert.equal(kept.length, 1);
    assert.deepEqual([kept[0].model, kept[0].users, kept[0].rate, kept[0].maxUsers, kept[0].thinkMs], ["rate", 5, 0, 0, 0]);
    assert.deepEqual(errors, []);
    await context.close();
  });

  it("shows each profile's own fields, and the pass limit of a fixed load", async () => {
    const { page, context, problems: errors } = await openPage();
    const tab = await openLoadTab(page, "Acme Store API");
    const label = (id) => tab.getByTestId(id).getAttribute("aria-label");
    assert.equal(await label("load-ramp"), "Ramp up");
    await radio(tab, "load-profile", "Peak").click();
    assert.equal(await label("load-ramp"), "Ramp up and down");
    await radio(tab, "load-profile", "Spike").click();
    assert.equal(await label("load-ramp"), "Spike length");
    await radio(tab, "load-profile", "Steps").click();
    assert.equal(await tab.getByTestId("load-ramp").count(), 0);
    assert.deepEqual([await tab.getByTestId("load-steps").inputValue(), await tab.getByTestId("load-steps").getAttribute("min"), await tab.getByTestId("load-steps").getAttribute("max")], ["5", "2", "20"]);
    assert.equal(await tab.getByTestId("load-limit-passes").count(), 0);

    await radio(tab, "load-profile", "Fixed").click();
    assert.equal(await tab.getByText("The same load all the way").count(), 1);
    assert.equal(await tab.getByTestId("load-ramp").count(), 0);
    await toggle(tab, "load-limit-passes");
    assert.equal(await label("load-duration"), "Time limit");
    assert.equal(await tab.getByTestId("load-passes").inputValue(), "1");
    assert.equal(await tab.getByTestId("load-pacing").count(), 0);
    await tab.getByTestId("load-passes").fill("10001");
    assert.deepEqual(await problems(tab), ["Choose from 1 to 10,000 passes per user."]);
    await tab.getByTestId("load-passes").fill("3");
    await tab.getByTestId("load-pacing").waitFor();
    await toggle(tab, "load-limit-passes");
    assert.equal(await tab.getByTestId("load-passes").count(), 0);
    assert.equal(await label("load-duration"), "Duration");

    await toggle(tab, "load-new-connection");
    await tab.getByTestId("load-stop-errors").selectOption("");
    await page.waitForFunction(() => Object.values(JSON.parse(window.larkspireMock.kv("load.tests") ?? "{}")).some((s) => s.stopOnErrors === null));
    const [key, kept] = Object.entries(await stored(page))[0];
    assert.match(key, /^collection:/);
    assert.deepEqual([kept.profile, kept.passesPerUser, kept.newConnection, kept.stopOnErrors], ["fixed", null, true, null]);
    assert.deepEqual(errors, []);
    await context.close();
  });

  it("shows a duration in its unit, and a change of unit keeps the number", async () => {
    const { page, context, problems: errors } = await openPage();
    const first = await openLoadTab(page, "Auth");
    await first.getByTestId("load-duration-unit").selectOption("h");
    await first.getByTestId("load-duration").fill("2");
    await page.waitForFunction(() => Object.values(JSON.parse(window.larkspireMock.kv("load.tests") ?? "{}")).some((s) => s.duration === 7200));
    const kept = await page.evaluate(() => window.larkspireMock.kv("load.tests"));
    await context.close();

    const again = await openPage({ init: `window.larkspirePreviewSeed = { kv: ${JSON.stringify({ "load.tests": kept })} };` });
    const tab = await openLoadTab(again.page, "Auth");
    assert.equal(await tab.getByTestId("load-duration").inputValue(), "2");
    assert.equal(await tab.getByTestId("load-duration-unit").inputValue(), "h");
    await tab.getByTestId("load-duration-unit").selectOption("min");
    assert.equal(await tab.getByTestId("load-duration").inputValue(), "2");
    await again.page.waitForFunction(() => Object.values(JSON.parse(window.larkspireMock.kv("load.tests") ?? "{}")).some((s) => s.duration === 120));
    assert.deepEqual([...errors, ...again.problems], []);
    await again.context.close();
  });

  it("adds pass conditions whose metric sets the bound, its step, unit and sense", async () => {
    const { page, context, problems: errors } = await openPage();
    const tab = await openLoadTab(page, "Auth");
    const conditions = tab.getByTestId("load-conditions");
    await conditions.getByText("With conditions, the test says whether it passed: p95 at most 500 ms, errors at most 1 %, and so on.").waitFor();
    await conditions.getByTestId("condition-add").click();
    const first = conditions.getByTestId("load-condition").first();
    const shown = async (row) => [
      await row.getByTestId("condition-metric").inputValue(),
      await row.getByTestId("condition-request").inputValue(),
      await row.getByTestId("condition-sense").textContent(),
      await row.getByTestId("condition-bound").inputValue(),
      await row.getByTestId("condition-bound").getAttribute("step"),
      await row.getByTestId("condition-unit").textContent(),
      await row.getByTestId("condition-apdex-t").count(),
    ];
    assert.deepEqual(await shown(first), ["p95", "", "at most", "500", "1", "ms", 0]);
    const requestNames = await first.getByTestId("condition-request").locator("option").allTextContents();
    assert.equal(requestNames[0], "All requests");
    assert.ok(requestNames.length > 1);
    await first.getByTestId("condition-metric").selectOption("errors");
    assert.deepEqual(await shown(first), ["errors", "", "at most", "1", "0.1", "%", 0]);
    await first.getByTestId("condition-metric").selectOption("rps");
    assert.deepEqual(await shown(first), ["rps", "", "at least", "10", "1", "a second", 0]);
    await first.getByTestId("condition-metric").selectOption("apdex");
    assert.deepEqual(await shown(first), ["apdex", "", "at least", "0.9", "0.01", "", 1]);
    assert.equal(await first.getByTestId("condition-apdex-t").inputValue(), "500");
    assert.equal(await first.getByTestId("condition-apdex-t").getAttribute("min"), "1");
    await first.getByTestId("condition-apdex-t").fill("300");
    await first.getByTestId("condition-request").selectOption({ index: 1 });
    await conditions.getByTestId("condition-add").click();
    assert.equal(await conditions.getByTestId("load-condition").count(), 2);
    await page.waitForFunction(() => Object.values(JSON.parse(window.larkspireMock.kv("load.tests") ?? "{}")).some((s) => s.thresholds?.length === 2));
    const [kept] = Object.values(await stored(page));
    assert.equal(kept.apdexMs, 300);
    assert.deepEqual(kept.thresholds.map(({ metric, value }) => [metric, value]), [["apdex", 0.9], ["p95", 500]]);
    assert.notEqual(kept.thresholds[0].request, null);
    await conditions.getByTestId("condition-remove").first().click();
    assert.deepEqual(await shown(conditions.getByTestId("load-condition").first()), ["p95", "", "at most", "500", "1", "ms", 0]);
    assert.deepEqual(errors, []);
    await context.close();
  });

  it("opens from the palette for the collection of the active tab", async () => {
    const { page, context, problems: errors } = await openPage();
    if ((await row(page, "Acme Store API").getAttribute("aria-expanded")) !== "true") await row(page, "Acme Store API").click();
    await row(page, "Health check").dblclick();
    await page.getByTestId("request-view").waitFor();
    await page.keyboard.press("Control+KeyK");
    await page.getByTestId("palette-input").fill("Load test of");
    await page.getByTestId("palette-entry").filter({ hasText: "Load test of “Acme Store API”…" }).click();
    await page.getByTestId("load-tab").locator("h2", { hasText: "Load test of “Acme Store API”" }).waitFor();
    assert.deepEqual(errors, []);
    await context.close();
  });
});
