// Tabs on the browser preview: preview tabs, drafts and the unsaved mark,
// closing with the save question, and saving a new request.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { openPage, useBrowser } from "./harness.mjs";

useBrowser();

const row = (page, name) => page.locator(`[data-testid=tree-row]:has([data-testid=tree-name]:text-is("${name}"))`);
const tab = (page, name) => page.locator("[data-testid=tab]", { has: page.locator(`[data-testid=tab-name]:text-is("${name}")`) });
const tabNames = (page) => page.getByTestId("tab-name").allTextContents();

async function openSample(page) {
  await row(page, "Acme Store API").click();
  await row(page, "Users").click();
}

describe("tabs", () => {
  it("single clicks share one preview tab; an edited preview tab stays", async () => {
    const { page, context } = await openPage();
    await openSample(page);
    for (const name of ["List users", "Get user", "Create user"]) await row(page, name).click();
    await tab(page, "Create user").waitFor();
    assert.deepEqual(await tabNames(page), ["Create user"]);
    assert.equal(await tab(page, "Create user").getAttribute("data-preview"), "true");

    await page.getByTestId("request-url").fill("https://example.test/edited");
    assert.equal(await tab(page, "Create user").getAttribute("data-preview"), "false");
    await row(page, "Update user").click();
    await tab(page, "Update user").waitFor();
    assert.deepEqual(await tabNames(page), ["Create user", "Update user"]);
    await context.close();
  });

  it("marks a draft unsaved until it is saved or changed back", async () => {
    const { page, context } = await openPage();
    await openSample(page);
    await row(page, "Get user").dblclick();
    const url = page.getByTestId("request-url");
    const original = await url.textContent();
    await url.fill(original + "?x=1");
    await page.locator("[data-testid=tab][data-dirty=true]").waitFor();
    await url.fill(original);
    await page.locator("[data-testid=tab][data-dirty=false]").waitFor();
    await url.fill(original + "?x=2");
    await page.getByTestId("request-save").click();
    await page.locator("[data-testid=tab][data-dirty=false]").waitFor();
    await context.close();
  });

  it("asks before closing an unsaved tab and keeps it on Cancel", async () => {
    const { page, context } = await openPage();
    await openSample(page);
    await row(page, "Get user").dblclick();
    await page.getByTestId("request-url").fill("https://example.test/changed");
    await tab(page, "Get user").getByTestId("tab-close").click();
    const dialog = page.getByRole("dialog");
    await dialog.getByText("Save changes to “Get user”?").waitFor();
    await dialog.getByRole("button", { name: "Cancel" }).click();
    await tab(page, "Get user").waitFor();
    await tab(page, "Get user").getByTestId("tab-close").click();
    await page.getByRole("dialog").getByRole("button", { name: "Don’t save" }).click();
    await tab(page, "Get user").waitFor({ state: "detached" });
    await context.close();
  });

  it("saves a new request through the Save request dialog into the chosen folder", async () => {
    const { page, context } = await openPage();
    await page.getByTestId("tab-new").click();
    await tab(page, "Untitled request").waitFor();
    await page.getByTestId("request-url").fill("https://example.test/new");
    await page.getByTestId("request-save").click();
    const dialog = page.getByTestId("save-request");
    assert.equal(await dialog.getByTestId("save-request-name").inputValue(), "");
    assert.equal(await dialog.getByTestId("save-request-save").isDisabled(), true);
    await dialog.getByTestId("save-request-name").fill("Fresh");
    await dialog.getByRole("option", { name: "Invoices" }).click();
    await dialog.getByTestId("save-request-save").click();
    await dialog.waitFor({ state: "detached" });
    await row(page, "Fresh").waitFor();
    assert.deepEqual(await tabNames(page), ["Fresh"]);
    assert.equal(await tab(page, "Fresh").getAttribute("data-dirty"), "false");
    await context.close();
  });

  it("brings the open tabs back after a reload, each draft still tied to its request", async () => {
    const first = await openPage();
    const { page } = first;
    await openSample(page);
    await row(page, "Get user").dblclick();
    await row(page, "List users").click();
    await tab(page, "Get user").click();
    await page.getByTestId("request-url").fill("https://example.test/draft");
    // Written 400 ms after the last change.
    await page.waitForFunction(() => (window.larkspireMock.kv("tabs") ?? "").includes("example.test/draft"));
    const kept = await page.evaluate(() => ({ tabs: window.larkspireMock.kv("tabs"), ui: window.larkspireMock.kv("ui") }));
    await first.context.close();

    const second = await openPage({ init: `window.larkspirePreviewSeed = { kv: ${JSON.stringify(kept)} };` });
    const again = second.page;
    await tab(again, "Get user").waitFor();
    assert.deepEqual(await tabNames(again), ["Get user", "List users"]);
    assert.equal(await tab(again, "Get user").getAttribute("data-dirty"), "true");
    assert.equal(await tab(again, "Get user").getAttribute("aria-selected"), "true");
    assert.equal(await again.getByTestId("request-url").textContent(), "https://example.test/draft");
    // Still the tab of its request: its row is the active one, and Save writes the request itself.
    await again.locator("[data-testid=tree-row].active", { has: again.locator('[data-testid=tree-name]:text-is("Get user")') }).waitFor();
    await again.getByTestId("request-save").click();
    await again.locator("[data-testid=tab][data-dirty=false]", { has: again.locator('[data-testid=tab-name]:text-is("Get user")') }).waitFor();
    assert.equal(await again.getByTestId("save-request").count(), 0);
    await tab(again, "Get user").getByTestId("tab-close").click();
    await tab(again, "Get user").waitFor({ state: "detached" });
    await row(again, "Get user").dblclick();
    await tab(again, "Get user").waitFor();
    assert.equal(await again.getByTestId("request-url").textContent(), "https://example.test/draft");
    await second.context.close();
  });
});
