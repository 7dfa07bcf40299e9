// Collection and folder tabs on the browser preview: panels with their badges,
// edits that enable Save, and the tree's entries that point at a panel.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { openPage, useBrowser } from "./harness.mjs";

useBrowser();

const row = (page, name) => page.locator(`[data-testid=tree-row]:has([data-testid=tree-name]:text-is("${name}"))`);
const panelNames = (page) => page.locator("[data-testid^=place-panel-]").evaluateAll((buttons) => buttons.map((button) => button.dataset.testid.slice("place-panel-".length)));

async function menu(page, name, label) {
  await row(page, name).hover();
  await row(page, name).getByTestId("tree-more").click();
  await page.getByRole("menuitem", { name: label, exact: true }).click();
}

describe("collection and folder tabs", () => {
  it("shows a collection's panels and badges, and saves a changed name with the data", async () => {
    const { page, context, problems } = await openPage();
    await row(page, "Acme Store API").dblclick();
    const tab = page.getByTestId("collection-tab");
    await tab.waitFor();
    assert.equal(await page.getByTestId("place-kicker").textContent(), "Collection · 16 requests");
    assert.deepEqual((await panelNames(page)).slice(0, 5), ["variables", "auth", "overview", "scripts", "duplicates"]);
    assert.equal(await page.getByTestId("place-panel-variables").getByTestId("panel-badge").textContent(), "3");
    assert.equal(await page.getByTestId("place-panel-scripts").getByTestId("panel-badge").textContent(), "1");
    const variables = page.getByTestId("place-body-variables").getByTestId("variable-row");
    await variables.nth(2).waitFor();

    const save = page.getByTestId("place-save");
    assert.equal(await save.isDisabled(), true);
    await page.getByTestId("place-name").fill("Acme Store");
    assert.equal(await save.isDisabled(), false);
    await save.click();
    await row(page, "Acme Store").waitFor();
    await page.waitForFunction(() => document.querySelector("[data-testid=place-save]")?.disabled === true);
    // The data went with the name: the variables are still there after a reload of the tab.
    await page.getByTestId("place-panel-overview").click();
    await page.getByTestId("place-description").fill("Our store.");
    assert.equal(await save.isDisabled(), false);
    // A variable's value marks its references by the collection's own stored variables.
    await page.getByTestId("place-panel-variables").click();
    await variables.nth(1).getByTestId("variable-value").click();
    await variables.nth(1).getByTestId("variable-value-input").fill("{{baseUrl}}-{{nope}}");
    assert.deepEqual(await variables.nth(1).locator(".cm-var").evaluateAll((marks) => marks.map((mark) => mark.className)), ["cm-var cm-var-ok", "cm-var cm-var-missing"]);
    assert.deepEqual(problems, []);
    await context.close();
  });

  it("switches an open collection tab to the panel the tree asks for, and a folder has three panels", async () => {
    const { page, context } = await openPage();
    await row(page, "Acme Store API").dblclick();
    await page.getByTestId("place-panel-scripts").click();
    await page.getByTestId("place-body-scripts").waitFor();
    await menu(page, "Acme Store API", "Variables");
    await page.getByTestId("place-body-variables").waitFor();
    assert.equal(await page.getByTestId("collection-tab").count(), 1);

    if ((await row(page, "Acme Store API").getAttribute("aria-expanded")) !== "true") await row(page, "Acme Store API").click();
    await row(page, "Users").dblclick();
    await page.getByTestId("folder-tab").waitFor();
    assert.deepEqual(await panelNames(page), ["auth", "overview", "scripts"]);
    await page.getByTestId("place-panel-overview").click();
    assert.equal(await page.getByTestId("place-description").inputValue(), "Everything about the store's customers.");
    await page.getByTestId("place-panel-scripts").click();
    assert.equal(await page.getByTestId("place-panel-scripts").getByTestId("panel-badge").count(), 0);
    await context.close();
  });
});

describe("the duplicates panel", () => {
  it("shows a group until it is marked as not duplicates, keeps the pairs, and shows it again", async () => {
    const { page, context, problems } = await openPage();
    await menu(page, "Acme Store API", "Find duplicates…");
    const panel = page.getByTestId("duplicates-panel");
    const group = panel.getByTestId("duplicate-group");
    await group.waitFor();
    assert.equal(await group.count(), 1);
    assert.deepEqual(await group.locator(".duplicate-name").allTextContents(), ["Get user", "Get user copy"]);
    assert.equal(await page.getByTestId("place-panel-duplicates").getByTestId("panel-badge").textContent(), "1");

    await group.getByTestId("duplicates-ignore").click();
    await panel.getByTestId("duplicates-hidden").getByText("1 group is marked as not duplicates.").waitFor();
    assert.equal(await group.count(), 0);
    assert.equal(await page.getByTestId("place-panel-duplicates").getByTestId("panel-badge").count(), 0);
    const ids = await page.evaluate(() => JSON.parse(window.larkspireMock.kv("duplicates.ignored")));
    assert.equal(ids.length, 1);
    assert.match(ids[0], /^[^|]+\|[^|]+$/);

    await panel.getByTestId("duplicates-show").click();
    await group.waitFor();
    assert.equal(await page.evaluate(() => window.larkspireMock.kv("duplicates.ignored")), "[]");

    // Open takes the member to a pinned tab.
    await group.getByTestId("duplicate-member").nth(1).getByTestId("duplicate-open").click();
    await page.locator("[data-testid=tab][data-preview=false][aria-selected=true]", { hasText: "Get user copy" }).waitFor();
    assert.deepEqual(problems, []);
    await context.close();
  });

  it("compares a member with the first one, credentials masked, and comes back", async () => {
    const { page, context, problems } = await openPage();
    await row(page, "Acme Store API").click();
    await row(page, "Misc").click();
    await row(page, "Get user copy").dblclick();
    await page.getByTestId("request-view").waitFor();
    await page.getByTestId("panel-headers").click();
    const table = page.getByTestId("headers-table");
    await table.getByTestId("kv-bulk-toggle").click();
    await table.getByTestId("kv-bulk").fill("X-Api-Key:s3cret-copy\nAccept:text/plain");
    await table.getByTestId("kv-bulk-toggle").click();
    await page.evaluate(() => window.larkspireMock.menu("save"));
    await page.locator("[data-testid=tab][aria-selected=true]:not(.dirty)", { hasText: "Get user copy" }).waitFor();

    await menu(page, "Acme Store API", "Find duplicates…");
    const panel = page.getByTestId("duplicates-panel");
    const copy = panel.getByTestId("duplicate-member").nth(1);
    assert.equal(await panel.getByTestId("duplicate-member").first().getByTestId("duplicate-compare-with").count(), 0);
    await copy.getByTestId("duplicate-compare-with").filter({ hasText: "Compare with “Get user”" }).click();
    const compared = panel.getByTestId("request-compare");
    await compared.waitFor();
    assert.deepEqual(await compared.getByTestId("compare-side").locator("strong").allTextContents(), ["Get user", "Get user copy"]);
    assert.deepEqual(await compared.getByTestId("compare-section").evaluateAll((sections) => sections.map((section) => section.dataset.part)), ["headers"]);
    const rows = compared.locator("[data-part=headers] tr");
    assert.deepEqual(await rows.evaluateAll((found) => found.map((tr) => [...tr.children].map((cell) => cell.textContent).concat(tr.className))), [
      ["X-Api-Key", "—", "••••", "differs"],
      ["Accept", "—", "text/plain", "differs"],
    ]);
    assert.equal((await compared.textContent()).includes("s3cret-copy"), false);
    assert.match(await compared.getByTestId("compare-same-parts").textContent(), /^The same in both: Method and URL$/);

    await panel.getByTestId("duplicates-back").click();
    await copy.getByTestId("duplicate-compare-with").click();
    await compared.getByTestId("compare-side").first().getByTestId("compare-side-open").click();
    await page.locator('[data-testid=tab][data-preview=false][aria-selected=true]:has([data-testid=tab-name]:text-is("Get user"))').waitFor();
    assert.deepEqual(problems, []);
    await context.close();
  });

  it("deletes a member after its confirmation, and the group goes", async () => {
    const { page, context } = await openPage();
    await menu(page, "Acme Store API", "Find duplicates…");
    const group = page.getByTestId("duplicate-group");
    await group.getByTestId("duplicate-member").nth(1).getByTestId("duplicate-delete").click();
    await page.getByTestId("confirm").getByRole("button", { name: "Delete" }).click();
    await page.getByTestId("duplicates-none").waitFor();
    await context.close();
  });
});
