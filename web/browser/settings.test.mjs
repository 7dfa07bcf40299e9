// The settings dialog on the browser preview: pages, writes after the pause, reading back.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { openPage, useBrowser } from "./harness.mjs";

useBrowser();

const kvSets = (page, key) => page.evaluate((key) => window.larkspireMock.calls.filter((call) => call === `kv_set ${key}`).length, key);
const storedSettings = (page) => page.evaluate(() => JSON.parse(window.larkspireMock.kv("settings")));

async function openSettings(page) {
  await page.evaluate(() => window.larkspireMock.menu("settings"));
  await page.getByTestId("settings").waitFor();
}

describe("the settings", () => {
  it("writes a burst of changes once, after its pause, as the whole document", async () => {
    const { page, context, problems } = await openPage();
    await openSettings(page);
    await page.getByRole("tab", { name: "Requests" }).click();
    const timeout = page.getByTestId("timeout");
    await timeout.fill("-5");
    await timeout.fill("2500");
    await page.getByText("Follow redirects", { exact: true }).last().click();
    await page.getByRole("tab", { name: "Appearance" }).click();
    await page.getByTestId("theme").getByRole("radio", { name: "Dark" }).click();
    assert.equal(await page.evaluate(() => document.documentElement.dataset.theme), "dark");
    assert.equal(await page.evaluate(() => localStorage.getItem("lk-theme")), '"dark"');
    await page.waitForFunction(() => window.larkspireMock.calls.includes("kv_set settings answered"));
    assert.equal(await kvSets(page, "settings"), 1);
    const stored = await storedSettings(page);
    assert.deepEqual(
      { timeoutMs: stored.timeoutMs, followRedirects: stored.followRedirects, theme: stored.theme, settingsTab: stored.settingsTab },
      { timeoutMs: 2500, followRedirects: false, theme: "dark", settingsTab: "appearance" },
    );
    assert.deepEqual(Object.keys(stored).slice(0, 3), ["theme", "language", "followRedirects"]);
    assert.deepEqual(problems, []);
    await context.close();
  });

  it("starts from a stored document, keeping its proxy mode and adding the default bypass", async () => {
    const settings = JSON.stringify({ zoom: 2, settingsTab: "nowhere", timeoutMs: 700, proxy: { mode: "custom", url: "http://p.test:3128" }, extra: 1 });
    const { page, context } = await openPage({ init: (text) => (window.larkspirePreviewSeed = { kv: { settings: text } }), initArg: settings });
    await openSettings(page);
    // A tab naming no page opens Appearance; a zoom of 2 shows as 100%.
    await page.getByTestId("settings-page-appearance").waitFor();
    assert.equal(await page.getByTestId("zoom").getByRole("radio", { checked: true }).textContent(), "100%");
    await page.getByRole("tab", { name: "Network" }).click();
    assert.equal(await page.getByLabel("Address").inputValue(), "http://p.test:3128");
    assert.equal(await page.getByLabel("Bypass").inputValue(), "localhost, 127.0.0.1, ::1");
    await page.getByRole("tab", { name: "Requests" }).click();
    assert.equal(await page.getByTestId("timeout").inputValue(), "700");
    // Arrow Up on the first page wraps to the last.
    await page.getByRole("tab", { name: "Appearance" }).click();
    await page.keyboard.press("ArrowUp");
    await page.getByTestId("settings-page-keyboard").waitFor();
    // The next write drops the unknown key.
    await page.getByRole("tab", { name: "Requests" }).click();
    await page.waitForFunction(() => window.larkspireMock.calls.includes("kv_set settings answered"));
    const stored = await storedSettings(page);
    assert.equal(stored.extra, undefined);
    assert.equal(stored.proxy.mode, "custom");
    await context.close();
  });
});
