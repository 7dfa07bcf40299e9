// The page's start in the browser preview, seen through the commands it calls.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { openPage, useBrowser } from "./harness.mjs";

useBrowser();

describe("start-up", () => {
  it("reads the settings and the workspace together, then the ui state, then draws the root", async () => {
    const { page, context, problems } = await openPage();
    const calls = await page.evaluate(() => window.larkspireMock.calls);
    const at = (entry) => {
      const index = calls.indexOf(entry);
      assert.ok(index >= 0, `${entry} in ${calls.join(", ")}`);
      return index;
    };
    // The first loads are all asked before any of them is answered.
    const firstLoads = ["kv_get settings", "app_info", "load_workspace"].map(at);
    const firstAnswer = calls.findIndex((entry) => entry.endsWith(" answered"));
    assert.ok(Math.max(...firstLoads) < firstAnswer, calls.join(", "));
    // The ui state waits for them; the root (whose first act sets the window theme) waits for it.
    assert.ok(at("kv_get ui") > at("kv_get settings answered") && at("kv_get ui") > at("load_workspace answered"));
    assert.ok(at("plugin:window|set_theme") > at("kv_get ui answered"));
    assert.equal(await page.getByTestId("welcome").isVisible(), true);
    assert.equal(await page.evaluate(() => document.documentElement.className), "app is-browser");
    assert.deepEqual(problems, []);
    await context.close();
  });
});

describe("theme and zoom", () => {
  it("follows the system's colour scheme while the theme is System, without a reload", async () => {
    const { page, context } = await openPage({ colorScheme: "light" });
    assert.equal(await page.evaluate(() => document.documentElement.dataset.theme), "light");
    await page.emulateMedia({ colorScheme: "dark" });
    await page.waitForFunction(() => document.documentElement.dataset.theme === "dark");
    // The applied zoom is kept for the next first paint.
    assert.equal(await page.evaluate(() => localStorage.getItem("lk-zoom")), "1");
    await context.close();
  });

  it("paints the stored theme before the page's own script runs", async () => {
    // Records the first theme the document gets: the one of the inline script in index.html.
    const { page, context } = await openPage({
      colorScheme: "light",
      init: () => {
        localStorage.setItem("lk-theme", '"dark"');
        new MutationObserver((_, observer) => {
          window.__firstTheme = document.documentElement.dataset.theme;
          observer.disconnect();
        }).observe(document, { subtree: true, attributes: true, attributeFilter: ["data-theme"] });
      },
    });
    assert.equal(await page.evaluate(() => window.__firstTheme), "dark");
    // The stored settings then decide: System, and the system is light.
    assert.equal(await page.evaluate(() => document.documentElement.dataset.theme), "light");
    await context.close();
  });
});

