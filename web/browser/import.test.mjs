// Import on the browser preview: a pasted collection, then a newer version of it through the merge review.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { openPage, useBrowser } from "./harness.mjs";

useBrowser();

const collection = (url, extra = []) =>
  JSON.stringify({
    info: { name: "Shop", _postman_id: "shop-1", schema: "https://schema.getpostman.com/json/collection/v2.1.0/collection.json" },
    item: [{ name: "List", request: { method: "GET", url } }, { name: "Health", request: "https://api.test/health" }, ...extra],
  });

async function paste(dialog, text) {
  if ((await dialog.getByTestId("import-paste").count()) === 0) await dialog.getByText("Paste JSON").click();
  await dialog.getByTestId("import-paste").fill(text);
  await dialog.getByTestId("import-paste-run").click();
}

const row = (page, name) => page.locator(`[data-testid=tree-row]:has([data-testid=tree-name]:text-is("${name}"))`);

describe("import", () => {
  it("expands the imported collection, compares a changed request and reloads its open tab after the merge", async () => {
    const { page, context, problems } = await openPage();
    await page.getByTestId("sidebar-import").click();
    const dialog = page.getByTestId("import-dialog");
    await paste(dialog, collection("https://api.test/items", [{ name: "Health again", request: "https://api.test/health" }]));
    await dialog.getByTestId("import-report").waitFor();
    await row(page, "Health again").waitFor();
    assert.equal(await dialog.getByTestId("report-duplicates").textContent(), "1 group of duplicates");
    await dialog.getByRole("button", { name: "Done" }).click();
    await row(page, "List").dblclick();
    const url = page.getByTestId("request-url");
    await page.waitForFunction(() => document.querySelector("[data-testid=request-url]")?.textContent === "https://api.test/items");

    await page.getByTestId("sidebar-import").click();
    await paste(dialog, collection("https://api.test/items?all=1"));
    const review = dialog.getByTestId("merge-review");
    await review.getByTestId("merge-compare").click();
    const compared = dialog.getByTestId("compare-view");
    await compared.waitFor();
    assert.equal(await review.isVisible(), false);
    assert.deepEqual(await compared.locator("[data-testid=compare-section]").evaluateAll((sections) => sections.map((s) => s.dataset.part)), ["url"]);
    assert.deepEqual(await compared.locator(".request-compare-lines div").allTextContents(), ["− GET https://api.test/items", "+ GET https://api.test/items?all=1"]);
    // Escape goes back to the list, and the dialog stays.
    await page.keyboard.press("Escape");
    await review.waitFor();
    assert.equal(await compared.count(), 0);
    await dialog.getByTestId("import-apply").click();
    await dialog.getByTestId("report-collection").waitFor();
    await dialog.getByRole("button", { name: "Done" }).click();
    assert.equal(await url.textContent(), "https://api.test/items?all=1");
    assert.deepEqual(problems, []);
    await context.close();
  });

  it("opens the collection of a duplicates link in place of the dialog", async () => {
    const { page, context } = await openPage();
    await page.getByTestId("sidebar-import").click();
    const dialog = page.getByTestId("import-dialog");
    await paste(dialog, collection("https://api.test/items", [{ name: "Health again", request: "https://api.test/health" }]));
    await dialog.getByTestId("report-duplicates").click();
    await dialog.waitFor({ state: "detached" });
    await page.locator('[data-testid=tab] [data-testid=tab-name]:text-is("Shop")').waitFor();
    await page.getByTestId("duplicates-panel").getByTestId("duplicate-group").waitFor();
    await context.close();
  });

  it("imports a pasted collection, then reviews and applies a newer version of it", async () => {
    const { page, context, problems } = await openPage();
    await page.getByTestId("sidebar-import").click();
    const dialog = page.getByTestId("import-dialog");
    await paste(dialog, collection("https://api.test/items"));
    await dialog.getByTestId("import-report").waitFor();
    assert.equal(await dialog.getByTestId("tile-collections").textContent(), "1 collection");
    assert.equal(await dialog.getByTestId("tile-requests").textContent(), "2 requests");

    await dialog.getByRole("button", { name: "Import more" }).click();
    await paste(dialog, collection("https://api.test/items?all=1", [{ name: "Create", request: { method: "POST", url: "https://api.test/items" } }]));
    const review = dialog.getByTestId("merge-review");
    await review.waitFor();
    assert.equal(await review.getByTestId("merge-changed").count(), 1);
    assert.equal(await review.getByTestId("merge-new").count(), 1);
    await review.getByTestId("merge-new").getByRole("checkbox").uncheck();
    assert.equal(await review.getByLabel("Add all").isChecked(), false);
    await dialog.getByTestId("import-apply").click();

    const entry = dialog.getByTestId("report-collection");
    await entry.waitFor();
    assert.equal(await entry.textContent(), "Shop merged · updated: 1 · kept as they were: 1 · unchanged: 1");
    assert.ok(await page.evaluate(() => !window.larkspireMock.calls.includes("import_discard")));
    assert.deepEqual(problems, []);
    await context.close();
  });

  it("discards a waiting import when the review is cancelled", async () => {
    const { page, context } = await openPage();
    await page.evaluate(() => window.larkspireMock.menu("import"));
    const dialog = page.getByTestId("import-dialog");
    await paste(dialog, collection("https://api.test/a"));
    await dialog.getByTestId("import-report").waitFor();
    await dialog.getByRole("button", { name: "Import more" }).click();
    await paste(dialog, collection("https://api.test/b"));
    await dialog.getByTestId("merge-review").waitFor();
    await dialog.getByRole("button", { name: "Cancel" }).click();
    await dialog.waitFor({ state: "detached" });
    await page.waitForFunction(() => window.larkspireMock.calls.includes("import_discard answered"));
    await context.close();
  });
});
