// Layouts that longer words and the dark theme put to the test: Russian bars at 1,440
// and 960 pixels, the contrast of the script editor's colours, the import summary, the
// history rows and the variables table.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { openPage, sendFromNewTab, useBrowser } from "./harness.mjs";

useBrowser();

const seeded = (settings) => ({ init: (text) => (window.larkspirePreviewSeed = { kv: { settings: text } }), initArg: JSON.stringify(settings) });

// The controls under `scope` whose words wrap onto a second line or are cut: a text node
// drawn as more than one line box, a control narrower than its content, or a control
// reaching out of a box that clips it.
function brokenControls(scope) {
  const faults = [];
  const clips = (element) => getComputedStyle(element).overflowX !== "visible";
  for (const control of document.querySelectorAll(`${scope} button, ${scope} [role=tab], ${scope} [role=radio]`)) {
    if (control.getClientRects().length === 0) continue;
    const label = control.textContent.trim();
    const walker = document.createTreeWalker(control, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      if (node.textContent.trim() === "") continue;
      const range = document.createRange();
      range.selectNodeContents(node);
      const lines = new Set([...range.getClientRects()].map((rect) => Math.round(rect.top)));
      if (lines.size > 1) faults.push(`${label}: wraps`);
    }
    if (control.scrollWidth > control.clientWidth + 1) faults.push(`${label}: cut inside`);
    const own = control.getBoundingClientRect();
    for (let box = control.parentElement; box && box !== document.body; box = box.parentElement) {
      if (!clips(box)) continue;
      const outer = box.getBoundingClientRect();
      if (own.right > outer.right + 1 || own.left < outer.left - 1) faults.push(`${label}: cut by ${box.className}`);
      break;
    }
  }
  return faults;
}

// WCAG contrast of a text's colour against the first opaque background behind it.
function contrastOf(element) {
  const rgb = (text) => text.match(/[\d.]+/g).map(Number);
  const luminance = ([r, g, b]) => {
    const channel = (value) => {
      const c = value / 255;
      return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    };
    return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
  };
  let box = element;
  let background = null;
  for (; box; box = box.parentElement) {
    const colour = rgb(getComputedStyle(box).backgroundColor);
    if (colour.length < 4 || colour[3] > 0.99) {
      if (colour.length < 4 || colour[3] > 0) background = colour;
      if (background) break;
    }
  }
  const fore = luminance(rgb(getComputedStyle(element).color));
  const back = luminance(background ?? [255, 255, 255]);
  return (Math.max(fore, back) + 0.05) / (Math.min(fore, back) + 0.05);
}

describe("Russian bars", () => {
  for (const width of [1440, 960]) {
    it(`keeps every word of the request and response bars whole at ${width} px`, async () => {
      const { page, context } = await openPage(seeded({ language: "ru" }));
      await page.setViewportSize({ width, height: 860 });
      await sendFromNewTab(page, "https://api.acme-store.example/v2/products");
      await page.getByTestId("body-view").waitFor();
      const faults = await page.evaluate(
        ({ scopes, check }) => {
          const run = new Function(`return (${check})`)();
          return scopes.flatMap((scope) => run(scope));
        },
        { scopes: [".response-bar", ".body-toolbar", ".panel-tabs", ".tab-bar"], check: brokenControls.toString() },
      );
      assert.deepEqual(faults, []);
      // The toolbar's buttons stay in one row at the wide size.
      if (width === 1440) {
        const rows = await page.locator(".body-toolbar > :not(.body-toolbar-gap)").evaluateAll((items) => new Set(items.map((item) => Math.round(item.getBoundingClientRect().top))).size);
        assert.equal(rows, 1);
      }
      await context.close();
    });
  }
});

describe("the dark theme", () => {
  it("draws the script editor's gutter dark and its strings and numbers at 4.5:1 or more", async () => {
    const { page, context } = await openPage({ ...seeded({ theme: "dark" }), colorScheme: "dark" });
    await page.evaluate(() => window.larkspireMock.menu("new_request"));
    await page.getByRole("tab", { name: "Scripts" }).click();
    const editor = page.getByTestId("script-test");
    await editor.click();
    await page.keyboard.type('pm.test("status", () => pm.expect(201).to.equal(201));');
    const measured = await page.evaluate((check) => {
      const contrast = new Function(`return (${check})`)();
      const editorBox = document.querySelector("[data-testid=script-test-editor]");
      const spans = [...editorBox.querySelectorAll(".cm-line span")];
      const pick = (text) => spans.find((span) => span.textContent === text);
      const gutter = getComputedStyle(editorBox.querySelector(".cm-gutters")).backgroundColor;
      return { string: pick('"status"') && contrast(pick('"status"')), number: pick("201") && contrast(pick("201")), gutter };
    }, contrastOf.toString());
    assert.ok(measured.string >= 4.5, `string ${measured.string}`);
    assert.ok(measured.number >= 4.5, `number ${measured.number}`);
    const [r, g, b] = measured.gutter.match(/\d+/g).map(Number);
    assert.ok(Math.max(r, g, b) < 80, `gutter ${measured.gutter}`);
    await context.close();
  });
});

describe("lists and tables", () => {
  it("separates the import summary's numbers", async () => {
    const { page, context } = await openPage();
    await page.getByTestId("sidebar-import").click();
    const dialog = page.getByRole("dialog");
    if ((await dialog.getByTestId("import-paste").count()) === 0) await dialog.getByText("Paste JSON").click();
    const collection = {
      info: { name: "Tiles", schema: "https://schema.getpostman.com/json/collection/v2.1.0/collection.json" },
      item: [{ name: "Folder", item: [{ name: "One", request: "https://api.test/one" }] }, { name: "Two", request: "https://api.test/two" }],
    };
    await dialog.getByTestId("import-paste").fill(JSON.stringify(collection));
    await dialog.getByTestId("import-paste-run").click();
    await dialog.getByTestId("import-report").waitFor();
    const tiles = dialog.locator(".import-report .tiles");
    const lines = (await tiles.innerText()).split("\n").map((line) => line.trim()).filter(Boolean);
    assert.equal(lines.length, 4, lines.join(" | "));
    assert.ok(lines.every((line) => /^\d+ [a-z]+$/.test(line)), lines.join(" | "));
    const gaps = await tiles.locator(":scope > *").evaluateAll((items) => items.slice(1).map((item, at) => item.getBoundingClientRect().left - items[at].getBoundingClientRect().right));
    assert.ok(gaps.every((gap) => gap >= 6), `gaps ${gaps}`);
    await context.close();
  });

  it("keeps a history row's figures on one line at the default sidebar width", async () => {
    const { page, context } = await openPage();
    for (const path of ["v2/products", "v2/users/1"]) await sendFromNewTab(page, `https://api.acme-store.example/${path}`);
    await page.getByTestId("section-history").click();
    await page.waitForFunction(() => document.querySelectorAll("[data-testid=history-row]").length >= 2);
    const faults = await page.getByTestId("history-row").evaluateAll((rows) =>
      rows.flatMap((row) =>
        [...row.querySelectorAll(".history-line.muted > span")].filter((span) => !span.classList.contains("history-url")).flatMap((span) => {
          const range = document.createRange();
          range.selectNodeContents(span);
          return new Set([...range.getClientRects()].map((rect) => Math.round(rect.top))).size > 1 ? [span.textContent] : [];
        }),
      ),
    );
    assert.deepEqual(faults, []);
    await context.close();
  });

  it("keeps the variables table's columns while typing, the secret box under its header", async () => {
    const { page, context } = await openPage();
    await page.getByTestId("section-environments").click();
    await page.getByTestId("environment-row").filter({ hasText: "Development" }).getByTestId("environment-name").click();
    const table = page.locator(".variables-table table");
    await table.waitFor();
    const columns = () => table.locator("thead th").evaluateAll((cells) => cells.map((cell) => Math.round(cell.getBoundingClientRect().width)));
    const before = await columns();
    await page.getByTestId("variable-add").click();
    const row = page.getByTestId("variable-row").last();
    await row.getByTestId("variable-key").click();
    await page.keyboard.type("a_rather_long_variable_name_that_goes_on_and_on_and_on_and_on");
    await row.getByLabel("Description").fill("A description long enough to push its column wider than it was before any of this");
    assert.deepEqual(await columns(), before);
    const offsets = await page.evaluate(() => {
      const header = [...document.querySelectorAll(".variables-table thead th")].find((cell) => cell.textContent === "Secret").getBoundingClientRect();
      return [...document.querySelectorAll("[data-testid=variable-secret]")].map((box) => {
        const rect = box.getBoundingClientRect();
        return Math.abs(rect.left + rect.width / 2 - (header.left + header.width / 2));
      });
    });
    assert.ok(offsets.length > 0 && offsets.every((offset) => offset <= 2), `offsets ${offsets}`);
    await context.close();
  });
});
