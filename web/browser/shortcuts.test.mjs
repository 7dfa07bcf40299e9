// Every shortcut of the table on the browser preview, pressed as key codes the way
// an English and a Russian keyboard layout send them; dialogs and the palette hold
// back what they must, and a key press echoed by the native menu runs once.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { openPage, useBrowser } from "./harness.mjs";

useBrowser();

// The character each physical key types, unshifted and shifted.
const layouts = {
  English: { KeyS: "sS", KeyK: "kK", KeyP: "pP", KeyT: "tT", KeyN: "nN", KeyW: "wW", KeyO: "oO", KeyL: "lL", KeyC: "cC", KeyF: "fF", Comma: ",<", Backslash: "\\|", BracketRight: "]}", BracketLeft: "[{", Equal: "=+", Minus: "-_", Digit0: "0)", Digit1: "1!", Digit2: "2@", Digit9: "9(" },
  Russian: { KeyS: "ыЫ", KeyK: "лЛ", KeyP: "зЗ", KeyT: "еЕ", KeyN: "тТ", KeyW: "цЦ", KeyO: "щЩ", KeyL: "дД", KeyC: "сС", KeyF: "аА", Comma: "бБ", Backslash: "\\/", BracketRight: "ъЪ", BracketLeft: "хХ", Equal: "=+", Minus: "-_", Digit0: "0)", Digit1: "1!", Digit2: "2\"", Digit9: "9(" },
};
const fixedKeys = { Enter: "Enter", NumpadAdd: "+", NumpadSubtract: "-", Numpad0: "0" };
const virtualKeys = { Enter: 13, Comma: 188, Backslash: 220, BracketRight: 221, BracketLeft: 219, Equal: 187, Minus: 189, NumpadAdd: 107, NumpadSubtract: 109, Numpad0: 96 };
const virtualKey = (code) => virtualKeys[code] ?? (code.startsWith("Digit") ? 48 + Number(code.slice(5)) : code.charCodeAt(3));

// The browser keeps Ctrl+T, Ctrl+W and Ctrl+Shift+N for itself: those are handed to the
// focused element as the window would get them, without going through the browser.
const browserKeys = new Set(["KeyT", "KeyW", "KeyN"]);

// Ctrl with the key, as the window would get it: the key code with the layout's character.
async function pressWith(client, layout, code, { shift = false, alt = false } = {}) {
  const key = fixedKeys[code] ?? [...layouts[layout][code]][shift ? 1 : 0];
  if (browserKeys.has(code)) {
    const page = client.page;
    return page.evaluate(
      (init) => (document.activeElement ?? document.body).dispatchEvent(new KeyboardEvent("keydown", { ...init, ctrlKey: true, bubbles: true, cancelable: true })),
      { code, key, shiftKey: shift, altKey: alt },
    );
  }
  const event = { modifiers: 2 | (shift ? 8 : 0) | (alt ? 1 : 0), code, key, windowsVirtualKeyCode: virtualKey(code), nativeVirtualKeyCode: virtualKey(code) };
  await client.send("Input.dispatchKeyEvent", { type: "rawKeyDown", ...event });
  await client.send("Input.dispatchKeyEvent", { type: "keyUp", ...event });
}

const row = (page, name) => page.locator(`[data-testid=tree-row]:has([data-testid=tree-name]:text-is("${name}"))`);
const zoom = (page) => page.evaluate(() => getComputedStyle(document.documentElement).getPropertyValue("--zoom").trim());
const tabNames = (page) => page.getByTestId("tab").locator("[data-testid=tab-name]").allTextContents();
const activeName = (page) => page.locator("[data-testid=tab][aria-selected=true] [data-testid=tab-name]").textContent();
const calls = (page, name) => page.evaluate((name) => window.larkspireMock.calls.filter((call) => call === name).length, name);
const waitFor = (page, check, arg) => page.waitForFunction(check, arg);

async function openGetUser(page) {
  for (const name of ["Acme Store API", "Users"]) if ((await row(page, name).getAttribute("aria-expanded")) !== "true") await row(page, name).click();
  await row(page, "Get user").dblclick();
  await page.locator("[data-testid=tab][aria-selected=true]", { hasText: "Get user" }).waitFor();
}

// Each row of the table with what it visibly does, in an order that leaves the page as it found it.
const cases = [
  ["Ctrl+K opens and closes the palette", "KeyK", {}, async (page, press) => {
    await page.getByTestId("palette").waitFor();
    await press();
    await page.getByTestId("palette").waitFor({ state: "detached" });
  }],
  ["Ctrl+P opens and closes the palette", "KeyP", {}, async (page, press) => {
    await page.getByTestId("palette").waitFor();
    await press();
    await page.getByTestId("palette").waitFor({ state: "detached" });
  }],
  ["Ctrl+T opens a new request", "KeyT", {}, async (page) => {
    await page.locator("[data-testid=tab][aria-selected=true]", { hasText: "Untitled request" }).waitFor();
  }],
  ["Ctrl+Shift+] and Ctrl+Shift+[ move between tabs", "BracketRight", { shift: true }, async (page, press, again) => {
    await waitFor(page, () => document.querySelector("[data-testid=tab][aria-selected=true]")?.textContent.includes("Get user"));
    await again("BracketLeft", { shift: true });
    await waitFor(page, () => document.querySelector("[data-testid=tab][aria-selected=true]")?.textContent.includes("Untitled request"));
  }],
  ["Ctrl+W closes the tab", "KeyW", {}, async (page) => {
    await waitFor(page, () => ![...document.querySelectorAll("[data-testid=tab]")].some((tab) => tab.textContent.includes("Untitled request")));
  }],
  ["Ctrl+Shift+N asks for a new collection's name", "KeyN", { shift: true }, async (page) => {
    await page.getByTestId("prompt").getByText("New collection").first().waitFor();
    await page.keyboard.press("Escape");
    await page.getByTestId("prompt").waitFor({ state: "detached" });
  }],
  ["Ctrl+O opens the import dialog", "KeyO", {}, async (page) => {
    await page.getByTestId("import-dialog").waitFor();
    await page.keyboard.press("Escape");
    await page.getByTestId("import-dialog").waitFor({ state: "detached" });
  }],
  ["Ctrl+, opens the settings", "Comma", {}, async (page) => {
    await page.getByTestId("settings").waitFor();
    await page.keyboard.press("Escape");
    await page.getByTestId("settings").waitFor({ state: "detached" });
  }],
  ["Ctrl+Shift+F opens find and replace", "KeyF", { shift: true }, async (page) => {
    await page.getByTestId("replace-dialog").waitFor();
    await page.keyboard.press("Escape");
    await page.getByTestId("replace-dialog").waitFor({ state: "detached" });
  }],
  ["Ctrl+L puts the focus in the URL field", "KeyL", {}, async (page) => {
    await waitFor(page, () => document.activeElement?.closest("[data-testid=request-url]") !== null);
  }],
  ["Ctrl+Alt+L puts the response beside and back", "KeyL", { alt: true }, async (page, press) => {
    await page.locator(".editor-split.side").waitFor();
    await press();
    await page.locator(".editor-split.side").waitFor({ state: "detached" });
  }],
  ["Ctrl+Alt+C shows and hides the console", "KeyC", { alt: true }, async (page, press) => {
    await page.getByTestId("console-panel").waitFor();
    await press();
    await page.getByTestId("console-panel").waitFor({ state: "detached" });
  }],
  ["Ctrl+\\ hides and shows the sidebar", "Backslash", {}, async (page, press) => {
    await page.getByTestId("sidebar-slot").waitFor({ state: "detached" });
    await press();
    await page.getByTestId("sidebar-slot").waitFor();
  }],
  ["Ctrl+Shift+C copies the request as cURL", "KeyC", { shift: true }, async (page) => {
    await page.getByTestId("toast").getByText("Copied as cURL").waitFor();
  }],
  ["Ctrl+= and its neighbours zoom in, Ctrl+- out, Ctrl+0 back", "Equal", {}, async (page, press, again) => {
    const steps = [
      [null, "1.1"],
      [["Equal", { shift: true }], "1.25"],
      [["NumpadAdd", {}], "1.5"],
      [["Minus", {}], "1.25"],
      [["NumpadSubtract", {}], "1.1"],
      [["Digit0", {}], "1"],
      [["Equal", {}], "1.1"],
      [["Numpad0", {}], "1"],
    ];
    for (const [key, expected] of steps) {
      if (key) await again(...key);
      await waitFor(page, (expected) => getComputedStyle(document.documentElement).getPropertyValue("--zoom").trim() === expected, expected);
    }
  }],
  ["Ctrl+Enter sends the request", "Enter", {}, async (page) => {
    await page.getByTestId("response-status").waitFor();
    assert.equal(await calls(page, "send_request"), 1);
  }],
  ["Ctrl+Alt+Enter asks where to save the body and sends", "Enter", { alt: true }, async (page) => {
    await waitFor(page, () => window.larkspireMock.calls.filter((call) => call === "send_request").length === 2);
    assert.equal(await calls(page, "plugin:dialog|save"), 1);
  }],
  ["Ctrl+S saves the request", "KeyS", {}, async (page) => {
    await page.locator("[data-testid=tab][aria-selected=true][data-dirty=false]").waitFor();
    assert.equal(await calls(page, "save_request"), 1);
  }],
];

describe("the keyboard shortcuts", () => {
  for (const layout of Object.keys(layouts)) {
    it(`run in the ${layout} layout by their key codes`, async () => {
      const { page, context, problems } = await openPage();
      const client = Object.assign(await context.newCDPSession(page), { page });
      await openGetUser(page);
      for (const [name, code, mods, check] of cases) {
        if (code === "KeyS") {
          await page.getByTestId("request-url").click();
          await page.keyboard.type("?dirty=1");
          await page.locator("[data-testid=tab][aria-selected=true][data-dirty=true]").waitFor();
        }
        const press = () => pressWith(client, layout, code, mods);
        await press();
        await check(page, press, (other, otherMods) => pressWith(client, layout, other, otherMods)).catch((error) => {
          throw new Error(`${name}: ${error.message}`);
        });
      }
      assert.deepEqual(await tabNames(page), ["Get user"]);
      assert.equal(await zoom(page), "1");
      assert.deepEqual(problems, []);
      await context.close();
    });
  }

  it("hold back under a confirmation but for zoom and the palette, and pick tabs by number", async () => {
    const { page, context } = await openPage();
    const client = Object.assign(await context.newCDPSession(page), { page });
    await openGetUser(page);
    for (const name of ["List users", "Create user"]) await row(page, name).dblclick();
    await page.locator("[data-testid=tab][aria-selected=true]", { hasText: "Create user" }).waitFor();
    await pressWith(client, "English", "Digit1");
    assert.equal(await activeName(page), "Get user");
    await pressWith(client, "English", "Digit9");
    assert.equal(await activeName(page), "Create user");
    // mod+4 with three tabs is not the page's: the browser's own action stays.
    const prevented = await page.evaluate(() => {
      const event = new KeyboardEvent("keydown", { code: "Digit4", key: "4", ctrlKey: true, bubbles: true, cancelable: true });
      document.body.dispatchEvent(event);
      return event.defaultPrevented;
    });
    assert.equal(prevented, false);

    // A confirmation: closing an edited tab asks.
    await page.getByTestId("request-url").click();
    await page.keyboard.type("?x=1");
    await pressWith(client, "English", "KeyW");
    await page.getByTestId("confirm").waitFor();
    await pressWith(client, "English", "KeyS");
    await pressWith(client, "English", "Equal");
    await waitFor(page, () => getComputedStyle(document.documentElement).getPropertyValue("--zoom").trim() === "1.1");
    assert.equal(await calls(page, "save_request"), 0);
    await page.evaluate(() => window.larkspireMock.menu("save"));
    await page.evaluate(() => window.larkspireMock.menu("zoom_reset"));
    await waitFor(page, () => getComputedStyle(document.documentElement).getPropertyValue("--zoom").trim() === "1");
    assert.equal(await calls(page, "save_request"), 0);
    await pressWith(client, "English", "KeyK");
    await page.getByTestId("palette").waitFor();
    await context.close();
  });

  it("run a key press once when the native menu's accelerator sends it too", async () => {
    const { page, context } = await openPage();
    const client = Object.assign(await context.newCDPSession(page), { page });
    await openGetUser(page);
    await page.getByTestId("request-url").click();
    await page.keyboard.type("?once=1");
    await pressWith(client, "English", "KeyS");
    await page.evaluate(() => window.larkspireMock.menu("save"));
    await page.locator("[data-testid=tab][aria-selected=true][data-dirty=false]").waitFor();
    // A later menu choice is a choice of its own.
    await page.getByTestId("request-url").click();
    await page.keyboard.type("&twice=1");
    await page.evaluate(() => window.larkspireMock.menu("new_request"));
    await page.locator("[data-testid=tab][aria-selected=true]", { hasText: "Untitled request" }).waitFor();
    assert.equal(await calls(page, "save_request"), 1);
    await context.close();
  });
});
