// The sidebar tree and the tabs through the real core: what is made, renamed and
// moved from the tree is there again after a restart, in the tree and in the
// database, and so is a tab's unsaved draft.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";
import { Driver } from "./webdriver.mjs";

const binary = process.env.LARKSPIRE_BINARY;
assert.ok(binary, "LARKSPIRE_BINARY names the executable");

const dataDir = mkdtempSync(join(tmpdir(), "larkspire-tree-"));
const database = join(dataDir, "larkspire.db");
let driver;
let session;

const keys = { enter: "\uE007", f2: "\uE032", up: "\uE013", down: "\uE015", alt: "\uE00A", backspace: "\uE003", control: "\uE009" };

function query(sql) {
  const out = execFileSync("sqlite3", ["-json", `file:${database}?mode=ro`, sql], { encoding: "utf8" });
  return out.trim() === "" ? [] : JSON.parse(out);
}

async function until(what, condition, timeoutMs = 15000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await condition();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(100);
  }
}

async function find(using, value) {
  return until(`${using} ${value}`, async () => {
    try {
      return Object.values(await session.request("POST", "/element", { using, value }))[0];
    } catch {
      return null;
    }
  });
}

const byCss = (selector) => find("css selector", selector);
const click = async (element) => session.request("POST", `/element/${element}/click`, {});
const typeInto = async (element, text) => session.request("POST", `/element/${element}/value`, { text });
const clear = async (element) => session.request("POST", `/element/${element}/clear`, {});

async function press(...sequence) {
  const down = sequence.map((value) => ({ type: "keyDown", value }));
  const up = [...sequence].reverse().map((value) => ({ type: "keyUp", value }));
  await session.request("POST", "/actions", { actions: [{ type: "key", id: "keyboard", actions: [...down, ...up] }] });
}

const row = (name) => find("xpath", `//*[@data-testid='tree-row'][.//*[@data-testid='tree-name'][normalize-space()='${name}']]`);

async function menuItem(label) {
  await click(await find("xpath", `//*[contains(@class,'menu-item')][contains(normalize-space(), '${label}')]`));
}

async function answerPrompt(text) {
  const field = await byCss(".prompt-dialog input, [data-testid=prompt-input]");
  await clear(field);
  await typeInto(field, text + keys.enter);
}

async function moreMenu(name, label) {
  const found = await row(name);
  await session.execute("arguments[0].querySelector('[data-testid=tree-more]').click()", [{ "element-6066-11e4-a52e-4a4c08e23d17": found }]);
  await menuItem(label);
}

async function rename(name, to) {
  await click(await row(name));
  await press(keys.f2);
  const field = await byCss("[data-testid=tree-rename]");
  await clear(field);
  await typeInto(field, to + keys.enter);
  await row(to);
}

const treeNames = () =>
  session.execute(
    `return [...document.querySelectorAll("[data-testid=tree-row]")]
       .sort((a, b) => a.offsetTop - b.offsetTop)
       .map((row) => "  ".repeat(Number(row.getAttribute("aria-level")) - 1) + row.querySelector("[data-testid=tree-name]").textContent)`,
  );

async function launch() {
  session = await driver.session(binary, ["--automation"]);
  await byCss("[data-testid=sidebar]");
}

before(async () => {
  driver = await Driver.start({ LARKSPIRE_DATA_DIR: dataDir });
});

after(async () => {
  await session?.close().catch(() => {});
  await driver?.stop();
  rmSync(dataDir, { recursive: true, force: true });
});

describe("the tree and the tabs through the real core", () => {
  it("makes, renames and moves collections, folders and requests from the tree", async () => {
    await launch();
    for (const name of ["Alpha", "Beta"]) {
      await click(await byCss("[data-testid=sidebar-new]"));
      await menuItem("New collection");
      await answerPrompt(name);
      await row(name);
    }
    await moreMenu("Alpha", "Add folder");
    await answerPrompt("Things");
    await moreMenu("Things", "Add request");
    await rename("New request", "First");
    await moreMenu("Things", "Add request");
    await rename("New request", "Second");
    await rename("Things", "Stuff");
    // Second one place up in its folder, Beta above Alpha: moves by keyboard.
    await click(await row("Second"));
    await press(keys.alt, keys.up);
    await until("Second before First", () => query("SELECT name FROM items WHERE kind='request' ORDER BY sort")[0]?.name === "Second");
    await click(await row("Beta"));
    await press(keys.alt, keys.up);
    await until("Beta first", () => query("SELECT name FROM collections ORDER BY sort")[0]?.name === "Beta");

    assert.deepEqual(query("SELECT name, sort FROM collections ORDER BY sort"), [
      { name: "Beta", sort: 0 },
      { name: "Alpha", sort: 1 },
    ]);
    assert.deepEqual(
      query(`SELECT i.name, i.kind, i.sort, p.name AS parent, c.name AS collection
             FROM items i JOIN collections c ON c.id = i.collection_id LEFT JOIN items p ON p.id = i.parent_id
             ORDER BY i.kind, i.sort`),
      [
        { name: "Stuff", kind: "folder", sort: 0, parent: null, collection: "Alpha" },
        { name: "Second", kind: "request", sort: 0, parent: "Stuff", collection: "Alpha" },
        { name: "First", kind: "request", sort: 1, parent: "Stuff", collection: "Alpha" },
      ],
    );
  });

  it("keeps a tab's unsaved draft", async () => {
    await click(await row("First"));
    const url = await byCss("[data-testid=request-url]");
    await clear(url);
    await typeInto(url, "https://example.test/draft");
    await byCss("[data-testid=tab][data-dirty=true]");
    await until("the draft in kv tabs", () => (query("SELECT value FROM kv WHERE key='tabs'")[0]?.value ?? "").includes("example.test/draft"));
  });

  it("finds everything again after a restart", async () => {
    const before = await treeNames();
    await session.close();
    session = null;
    await launch();
    await row("Second");
    assert.deepEqual(await treeNames(), before);
    assert.deepEqual(before, ["Beta", "Alpha", "  Stuff", "    Second", "    First"]);
    const dirty = await byCss("[data-testid=tab][data-dirty=true]");
    assert.match(await session.request("GET", `/element/${dirty}/text`), /First/);
    const url = await byCss("[data-testid=request-url]");
    assert.equal(await session.request("GET", `/element/${url}/property/value`), "https://example.test/draft");
  });
});
