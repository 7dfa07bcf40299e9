// The page in the real window through the real core: an automatic backup made
// from the settings and listed there, and the window with an imported collection
// and an open request, and its settings, in both languages and themes.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { Driver, until } from "./webdriver.mjs";

const binary = process.env.LARKSPIRE_BINARY;
const out = process.env.LARKSPIRE_E2E_OUT ?? tmpdir();
const dataDir = mkdtempSync(join(tmpdir(), "larkspire-page-"));
let driver;
let session;

const call = (command, args = {}) => session.invoke(command, args);

const menu = (id) => call("automation_emit", { event: "menu", payload: id });
const click = (selector) => session.execute(`document.querySelector(arguments[0]).click();`, [selector]);

const textMatching = (selector, pattern, timeoutMs = 15000) => session.textMatching(selector, pattern, timeoutMs);

async function settingsPage(id) {
  await session.element("[data-testid=settings]");
  await click(`#settings-tab-${id}`);
  await session.element(`[data-testid=settings-page-${id}]`);
}

const radio = (group, index) => click(`[data-testid=${group}] [role=radio]:nth-child(${index})`);

const storeCollection = {
  info: { name: "Store API", _postman_id: "e2e-store", schema: "https://schema.getpostman.com/json/collection/v2.1.0/collection.json" },
  item: [
    {
      name: "Orders",
      item: [
        { name: "List orders", request: { method: "GET", url: "https://api.store.test/orders?page=1" } },
        { name: "Create order", request: { method: "POST", url: "https://api.store.test/orders", body: { mode: "raw", raw: '{"sku":"A-1"}' } } },
        { name: "Cancel order", request: { method: "DELETE", url: "https://api.store.test/orders/7" } },
      ],
    },
    { name: "Users", item: [{ name: "Get user", request: { method: "GET", url: "https://api.store.test/users/42" } }] },
    { name: "Health", request: { method: "GET", url: "https://api.store.test/health" } },
  ],
};

// A tree row by its name gets a click or a double click, as the pointer would give it.
const rowEvent = (name, type) =>
  session.execute(
    `const row = [...document.querySelectorAll("[data-testid=tree-row]")].find((r) => r.querySelector("[data-testid=tree-name]")?.textContent === arguments[0]);
     row.dispatchEvent(new MouseEvent(arguments[1], { bubbles: true, detail: arguments[1] === "dblclick" ? 2 : 1 }));`,
    [name, type],
  );

// The page settles its paint before the whole display is taken.
async function shoot(name) {
  await session.executeAsync("requestAnimationFrame(() => requestAnimationFrame(() => done(true)));");
  execFileSync("import", ["-window", "root", join(out, name)]);
}

before(async () => {
  driver = await Driver.start({ LARKSPIRE_DATA_DIR: dataDir });
  session = await driver.session(binary, ["--automation"]);
  await session.element("html.is-desktop [data-testid=app-root]");
});

after(async () => {
  await session?.close().catch(() => {});
  await driver?.stop();
  rmSync(dataDir, { recursive: true, force: true });
});

describe("the page in the real window", () => {
  it("makes an automatic backup when it is switched on and lists it", async () => {
    await menu("settings");
    await settingsPage("data");
    await radio("auto-backup", 2);
    const last = await textMatching("[data-testid=backup-last]", /1 backup in the folder$/);
    const { backupDir } = await call("app_info");
    assert.equal(await textMatching("[data-testid=backup-folder]", /./), backupDir);
    const files = readdirSync(backupDir).filter((name) => name.startsWith("Larkspire auto-backup ") && name.endsWith(".zip"));
    assert.equal(files.length, 1, `${last}: ${readdirSync(backupDir)}`);
    const inspected = await call("backup_inspect", { path: join(backupDir, files[0]) });
    assert.equal(inspected.manifest.version, "0.8.1");
  });

  it("shows its version and data folder on the Updates page", async () => {
    await settingsPage("updates");
    assert.equal(await textMatching("[data-testid=app-version]", /./), "0.8.1");
    assert.equal(await textMatching("[data-testid=app-data-dir]", /./), dataDir);
  });

  it("imports a collection and opens one of its requests, for the screenshots", async () => {
    const path = join(dataDir, "store.postman_collection.json");
    writeFileSync(path, JSON.stringify(storeCollection));
    await call("automation_emit", { event: "file-drop", payload: { type: "drop", paths: [path] } });
    await textMatching("[data-testid=report-collection]", /^Store API 5 requests · 2 folders/);
    await session.execute(`[...document.querySelectorAll("[data-testid=import-dialog] button")].find((b) => b.textContent === "Done").click();`);
    await rowEvent("Orders", "click");
    await rowEvent("List orders", "dblclick");
    await textMatching("[data-testid=tab-name]", /^List orders$/);
  });

  for (const [language, languageIndex] of [["en", 1], ["ru", 2]]) {
    for (const [theme, themeIndex] of [["light", 2], ["dark", 3]]) {
      it(`keeps a screenshot in ${language}, ${theme}`, async () => {
        await menu("settings");
        await settingsPage("appearance");
        await radio("language", languageIndex);
        await radio("theme", themeIndex);
        await session.element(`html[lang=${language}][data-theme=${theme}] [data-testid=settings]`);
        await settingsPage("data");
        await textMatching("[data-testid=backup-last]", language === "en" ? /1 backup in the folder$/ : /в папке 1 копия$/);
        await shoot(`settings-${language}-${theme}.png`);
        await session.execute(`document.querySelector("[data-testid=settings]").dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }));`);
        await session.element(`html[lang=${language}][data-theme=${theme}] [data-testid=tab-body]`);
        await textMatching("[data-testid=sidebar] h2", language === "en" ? /^Collections$/ : /^Коллекции$/);
        await shoot(`page-${language}-${theme}.png`);
      });
    }
  }

  it("kept the settings it was given, in the database", async () => {
    // The settings are written after their pause, and an earlier write may already hold the
    // dark theme in English: wait until the last change (Russian and dark) has arrived.
    const stored = await until("the dark theme in Russian in the settings", async () => {
      const settings = JSON.parse(await call("kv_get", { key: "settings" }));
      return settings?.theme === "dark" && settings?.language === "ru" && settings;
    });
    assert.equal(stored.autoBackup, "daily");
    assert.equal(stored.language, "ru");
    assert.equal(stored.theme, "dark");
  });

  it("starts again in the language and theme it was left in", async () => {
    await session.close();
    session = await driver.session(binary, ["--automation"]);
    await session.element("html[lang=ru][data-theme=dark] [data-testid=app-root]");
    await menu("settings");
    await settingsPage("data");
    await textMatching("[data-testid=backup-last]", /в папке 1 копия$/);
  });
});
