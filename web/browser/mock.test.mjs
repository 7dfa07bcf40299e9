// Mock servers on the browser preview: started from the collection tab, the
// override that sends the collection's requests there with the editor's chip,
// the delay field's bounds, and a stop; the tree's menu and mark, the palette's
// entry, and the call log that follows new calls.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { openPage, useBrowser } from "./harness.mjs";

useBrowser();

const row = (page, name) => page.locator(`[data-testid=tree-row]:has([data-testid=tree-name]:text-is("${name}"))`);
const menuItems = (page) => page.getByRole("menuitem").allTextContents();

async function openMenu(page, name) {
  await row(page, name).click({ button: "right" });
  await page.getByRole("menuitem").first().waitFor();
}

async function paletteCommands(page, query) {
  await page.keyboard.press("Control+KeyK");
  await page.getByTestId("palette-input").fill(query);
  return page.getByTestId("palette-entry").allTextContents();
}

describe("mock servers in the page", () => {
  it("starts from the collection, sends its requests there and stops", async () => {
    const { page, problems } = await openPage();
    await row(page, "Acme Store API").dblclick();
    await page.getByTestId("place-panel-mock").click();
    await page.getByTestId("mock-start-here").click();
    const tab = page.getByTestId("mock-tab");
    await tab.getByTestId("mock-address").getByText("http://localhost:4010").waitFor();
    await tab.getByRole("tab", { name: /Examples/ }).click();
    assert.ok((await tab.getByTestId("mock-routes").locator("tbody tr").count()) > 0);

    // The delay field keeps within 60 seconds.
    await tab.getByTestId("mock-delay").fill("90000");
    await tab.getByTestId("mock-delay").press("Enter");
    assert.equal(await tab.getByTestId("mock-delay").inputValue(), "60000");

    await tab.getByText("Send the requests of this collection to the mock server").click();
    await tab.getByText("{{baseUrl}} is http://localhost:4010 while the server runs; the environment stays as it is.").waitFor();
    await row(page, "Acme Store API").click();
    await row(page, "Users").click();
    await row(page, "Get user").dblclick();
    const chip = page.getByTestId("mock-chip");
    await chip.getByText("Mock server").waitFor();
    await chip.click();
    await tab.waitFor();

    await tab.getByTestId("mock-stop").click();
    await tab.getByText("Stopped").waitFor();
    await page.getByTestId("mock-chip").waitFor({ state: "detached" });
    assert.deepEqual(problems, []);
  });

  it("starts and stops from the tree's menu, marks the running collection and opens its tab from the mark", async () => {
    const { page, problems } = await openPage();
    await row(page, "Acme Store API").click();
    await openMenu(page, "Acme Store API");
    let items = await menuItems(page);
    assert.equal(items[items.indexOf("Documentation") + 1], "Start a mock server");
    assert.ok(!items.includes("Stop the mock server"));
    await page.getByRole("menuitem", { name: "Start a mock server" }).click();
    const tab = page.getByTestId("mock-tab");
    await tab.getByTestId("mock-address").getByText("http://localhost:4010").waitFor();

    const mark = row(page, "Acme Store API").getByTestId("mock-mark");
    assert.equal(await mark.getAttribute("title"), "The mock server answers at http://localhost:4010");
    assert.equal(await row(page, "Billing Service").getByTestId("mock-mark").count(), 0);
    await tab.getByText("Send the requests of this collection to the mock server").click();
    await page.locator('[data-testid=mock-mark][title="The mock server answers at http://localhost:4010; the collection’s requests go to it"]').waitFor();

    // The mark opens the tab again, without folding the collection.
    await row(page, "Health check").dblclick();
    await tab.waitFor({ state: "detached" });
    const expanded = await row(page, "Acme Store API").getAttribute("aria-expanded");
    await mark.click();
    await tab.waitFor();
    assert.equal(await row(page, "Acme Store API").getAttribute("aria-expanded"), expanded);

    await openMenu(page, "Acme Store API");
    items = await menuItems(page);
    assert.deepEqual(items.slice(items.indexOf("Documentation") + 1, items.indexOf("Documentation") + 3), ["Mock server", "Stop the mock server"]);
    assert.ok(!items.includes("Start a mock server"));
    await page.getByRole("menuitem", { name: "Stop the mock server" }).click();
    await tab.getByText("Stopped").waitFor();
    await mark.waitFor({ state: "detached" });
    assert.deepEqual(problems, []);
  });

  it("offers the active collection's mock server in the palette, after its documentation and before its run", async () => {
    const { page, problems } = await openPage();
    await row(page, "Acme Store API").click();
    await row(page, "Health check").dblclick();
    let all = await paletteCommands(page, ">");
    const at = (title) => all.indexOf(title);
    assert.ok(at("Documentation of “Acme Store API”") >= 0);
    assert.equal(at("Start the mock server of “Acme Store API”"), at("Documentation of “Acme Store API”") + 1);
    assert.equal(at("Run “Acme Store API”…"), at("Start the mock server of “Acme Store API”") + 1);
    await page.getByTestId("palette-input").fill("> start the mock server");
    await page.getByTestId("palette-input").press("Enter");
    const tab = page.getByTestId("mock-tab");
    await tab.getByTestId("mock-address").getByText("http://localhost:4010").waitFor();

    await row(page, "Health check").dblclick();
    await tab.waitFor({ state: "detached" });
    all = await paletteCommands(page, ">");
    assert.ok(all.includes("Mock server of “Acme Store API”"));
    assert.ok(!all.includes("Start the mock server of “Acme Store API”"));
    await page.getByTestId("palette-input").fill("> mock server of");
    await page.getByTestId("palette-input").press("Enter");
    await tab.getByTestId("mock-address").waitFor();
    assert.deepEqual(problems, []);
  });

  it("follows new calls, keeps its place when scrolled up and counts what came meanwhile", async () => {
    const { page, problems } = await openPage();
    // A short list, so that a few calls overflow it.
    await page.addStyleTag({ content: "[data-testid=mock-call-list] { max-height: 60px; }" });
    await row(page, "Acme Store API").click();
    await row(page, "Auth").click();
    await row(page, "Sign in").dblclick();
    await page.getByTestId("example-chips").waitFor({ state: "detached" });
    await openMenu(page, "Acme Store API");
    await page.getByRole("menuitem", { name: "Start a mock server" }).click();
    const tab = page.getByTestId("mock-tab");
    await tab.getByText("4 calls").waitFor();
    const list = tab.getByTestId("mock-call-list");
    await list.getByText("No saved example matches DELETE /orders/7.").waitFor();

    await list.hover();
    await page.mouse.wheel(0, -400);
    await tab.getByText("Record the answers of the service").click();
    await tab.getByText("7 calls").waitFor();
    const newCalls = tab.getByTestId("live-new");
    assert.equal(await newCalls.textContent(), "3 new calls");
    assert.equal(await list.getByText("Not recorded: the answer is not text.").count(), 0);
    await newCalls.click();
    await newCalls.waitFor({ state: "detached" });
    await list.getByText("Not recorded: the answer is not text.").waitFor();

    // The recorded request shows in the tree, and the open request's examples are loaded again.
    await row(page, "Recorded requests").waitFor();
    await page.locator("[data-testid=tab]", { hasText: "Sign in" }).click();
    await page.getByTestId("example-chips").getByText("/auth/login").waitFor();
    assert.deepEqual(problems, []);
  });
});
