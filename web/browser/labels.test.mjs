// What the page tells the user matches what is so: the vault in the sidebar, a
// section that is not built, the copy icon, the headers that go out, a large
// answer's size, and a mock server that stops with its tab.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { openPage, sendFromNewTab, useBrowser } from "./harness.mjs";

useBrowser();

const row = (page, name) => page.locator(`[data-testid=tree-row]:has([data-testid=tree-name]:text-is("${name}"))`);

describe("what the page says", () => {
  it("opens the vault from its row in the environments section, which counts the secrets", async () => {
    const { page, context } = await openPage({ init: () => (window.larkspirePreviewSeed = { kv: { vault: JSON.stringify({ token: "t", key: "k" }) } }) });
    await page.getByTestId("section-environments").click();
    const vaultRow = page.getByTestId("vault-row");
    assert.equal(await vaultRow.locator(".environment-count").textContent(), "2");
    await vaultRow.click();
    const dialog = page.getByTestId("vault-dialog");
    await dialog.waitFor();
    // The copy button draws its icon itself; no glyph a font may lack.
    const copy = dialog.getByRole("button", { name: "Copy {{vault:key}}" });
    assert.equal((await copy.textContent()).trim(), "");
    assert.equal(await copy.getByTestId("vault-copy-icon").count(), 1);
    await context.close();
  });

  it("says the load tests are not in this version instead of opening an empty panel", async () => {
    const { page, context } = await openPage();
    const button = page.getByTestId("section-load");
    assert.equal(await button.getAttribute("aria-disabled"), "true");
    assert.match(await button.getAttribute("title"), /not available in this version/);
    await button.click({ force: true });
    assert.equal(await page.getByTestId("section-collections").getAttribute("aria-pressed"), "true");
    await context.close();
  });

  it("previews the Accept-Encoding that is sent", async () => {
    const { page, context } = await openPage();
    await page.evaluate(() => window.larkspireMock.menu("new_request"));
    await page.getByTestId("request-url").fill("https://api.acme-store.example/v2/products");
    await page.getByRole("tab", { name: /^Headers/ }).click();
    await page.getByTestId("auto-headers-toggle").click();
    const encoding = page.getByTestId("auto-header").filter({ hasText: "Accept-Encoding" });
    assert.equal(await encoding.locator(".auto-value").textContent(), "deflate, gzip, br, zstd");
    await context.close();
  });

  it("names a large answer by the size the bar shows", async () => {
    const { page, context } = await openPage();
    await sendFromNewTab(page, `https://api.acme-store.example/v2/large/${Math.round(2.32 * 1024 * 1024)}`);
    const banner = page.getByTestId("body-plain");
    await banner.waitFor();
    const size = await page.getByTestId("response-size").textContent();
    assert.match(size, /^2\.\d\d MB$/);
    assert.ok((await banner.textContent()).startsWith(`Large response (${size})`), await banner.textContent());
    await context.close();
  });

  it("tells that a running mock server stopped when its tab closed", async () => {
    const { page, context } = await openPage();
    await row(page, "Acme Store API").dblclick();
    await page.getByTestId("place-panel-mock").click();
    await page.getByTestId("mock-start-here").click();
    await page.getByTestId("mock-tab").getByTestId("mock-address").waitFor();
    const mockTab = page.locator("[data-testid=tab].active");
    await mockTab.getByTestId("tab-close").click();
    await page.getByTestId("toast").filter({ hasText: "The mock server of “Acme Store API” stopped with its tab." }).waitFor();
    await context.close();
  });
});
