// The command palette on the browser preview: searching the requests, the open ones
// first, commands after ">", and opening what is chosen.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { openPage, useBrowser } from "./harness.mjs";

useBrowser();

const entries = (page) => page.getByTestId("palette-entry").allTextContents();

describe("the command palette", () => {
  it("finds a request from the sidebar's search line and opens it with its place in the tree", async () => {
    const { page, context, problems } = await openPage();
    await page.getByTestId("sidebar-search").click();
    const input = page.getByTestId("palette-input");
    await input.fill("get usr");
    assert.match((await entries(page))[0], /^GETGet userAcme Store API › Users/);
    await input.press("Enter");
    await page.getByTestId("palette").waitFor({ state: "detached" });
    await page.locator('[data-testid=tab][data-preview=true] [data-testid=tab-name]:text-is("Get user")').waitFor();
    await page.locator('[data-testid=tree-row][aria-selected=true] [data-testid=tree-name]:text-is("Get user")').waitFor();

    // Empty, it lists the open request first; Escape closes it.
    await page.keyboard.press("Control+KeyK");
    await page.getByTestId("palette").waitFor();
    assert.match((await entries(page))[0], /^GETGet user/);
    assert.equal(await page.getByTestId("palette").locator("h3").first().textContent(), "Recent and open");
    await input.fill("zzzqqq");
    await page.getByTestId("palette").getByText("Nothing found").waitFor();
    await page.keyboard.press("Escape");
    await page.getByTestId("palette").waitFor({ state: "detached" });
    assert.deepEqual(problems, []);
    await context.close();
  });

  it("runs a command chosen after >", async () => {
    const { page, context } = await openPage();
    await page.keyboard.press("Control+KeyK");
    const input = page.getByTestId("palette-input");
    await input.fill(">");
    const all = await entries(page);
    assert.deepEqual(all.slice(0, 3), ["New requestCtrl+T", "New WebSocket request", "New collection"]);
    await input.fill("> dark theme");
    assert.deepEqual(await entries(page), ["Switch to dark theme"]);
    await input.press("Enter");
    await page.locator("html[data-theme=dark]").waitFor();
    await context.close();
  });

  it("offers the active tab's collection and request commands", async () => {
    const { page, context } = await openPage();
    const input = page.getByTestId("palette-input");
    await page.keyboard.press("Control+KeyK");
    await input.fill(">");
    assert.equal((await entries(page)).some((entry) => entry.startsWith("Documentation of")), false);
    await input.fill("get user");
    await input.press("Enter");
    await page.locator("[data-testid=tab][aria-selected=true]", { hasText: "Get user" }).waitFor();
    await page.keyboard.press("Control+KeyK");
    await input.fill(">");
    const all = await entries(page);
    const at = (title) => all.findIndex((entry) => entry.startsWith(title));
    assert.ok(at("Show the console") < at("Documentation of “Acme Store API”"));
    assert.ok(at("Documentation of “Acme Store API”") < at("Run “Acme Store API”…"));
    assert.ok(at("Run “Acme Store API”…") < at("Run “Acme Store API” on a schedule…"));
    assert.ok(at("Run “Acme Store API” on a schedule…") < at("Copy as cURL"));
    assert.ok(at("Copy as code…") < at("Switch to"));
    await input.fill("> documentation");
    await input.press("Enter");
    await page.getByTestId("docs-tab").waitFor();
    // From the documentation tab, still of the collection: its runner and its schedule.
    for (const [query, view] of [["> run acme", "run-settings"], ["> on a schedule", "schedule-settings"]]) {
      await page.keyboard.press("Control+KeyK");
      await input.fill(query);
      await input.press("Enter");
      await page.getByTestId(view).waitFor();
    }
    assert.equal(await page.locator("[data-testid=tab][aria-selected=true] [data-testid=tab-name]").textContent(), "Acme Store API · Schedule");
    await context.close();
  });
});
