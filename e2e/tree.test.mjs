// The sidebar tree and the tabs through the real core: what is made, renamed and
// moved from the tree is there again after a restart, in the tree and in the
// database, and so is a tab's unsaved draft.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { Driver, until as untilShown } from "./webdriver.mjs";

const binary = process.env.LARKSPIRE_BINARY;
assert.ok(binary, "LARKSPIRE_BINARY names the executable");

const dataDir = mkdtempSync(join(tmpdir(), "larkspire-tree-"));
const database = join(dataDir, "larkspire.db");
let driver;
let session;

const keys = { enter: "\uE007", f2: "\uE032", up: "\uE013", down: "\uE015", right: "\uE014", alt: "\uE00A", backspace: "\uE003", control: "\uE009" };

function query(sql) {
  const out = execFileSync("sqlite3", ["-json", `file:${database}?mode=ro`, sql], { encoding: "utf8" });
  return out.trim() === "" ? [] : JSON.parse(out);
}

// Waits for the condition; a timeout leaves the window's picture as tree-timeout.png.
const until = (what, condition) => untilShown(what, condition, { timeoutMs: 15000, session, shot: "tree-timeout.png" });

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
// The field's whole text is selected first, so the typed text replaces it.
async function replaceText(element, text) {
  await click(element);
  await session.execute("document.activeElement.select()");
  await typeInto(element, text);
}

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
  const field = await byCss("[data-testid=prompt] input");
  await replaceText(field, text + keys.enter);
}

// The row's "More" button shows on hover; the page clicks it for the test.
async function moreMenu(name, label) {
  await row(name);
  await session.execute(
    `const row = [...document.querySelectorAll("[data-testid=tree-row]")]
       .find((r) => r.querySelector("[data-testid=tree-name]")?.textContent === arguments[0]);
     row.querySelector("[data-testid=tree-more]").click();`,
    [name],
  );
  await menuItem(label);
}

async function rename(name, to) {
  await click(await row(name));
  await press(keys.f2);
  const field = await byCss("[data-testid=tree-rename]");
  await replaceText(field, to + keys.enter);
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
    // A click on a folder also closes it: Right opens it again.
    await rename("Things", "Stuff");
    await press(keys.right);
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
    const tabs = await session.execute(
      `return [...document.querySelectorAll("[data-testid=tab]")].map((tab) =>
         tab.querySelector("[data-testid=tab-name]").textContent + (tab.dataset.dirty === "true" ? " (unsaved)" : ""))`,
    );
    assert.deepEqual(tabs, ["First (unsaved)", "Second"]);
    const url = await byCss("[data-testid=request-url]");
    assert.equal(await session.request("GET", `/element/${url}/text`), "https://example.test/draft");
  });
});
