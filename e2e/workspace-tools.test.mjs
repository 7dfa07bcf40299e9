// Find and replace and the environments editor in the real window through the real core:
// a host replaced across one collection is changed in every request of the database and
// nowhere else; a global and an environment edited in their tabs both resolve in a send.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";
import { Driver } from "./webdriver.mjs";

const binary = process.env.LARKSPIRE_BINARY;
const out = process.env.LARKSPIRE_E2E_OUT ?? tmpdir();
assert.ok(binary, "LARKSPIRE_BINARY names the executable");

const dataDir = mkdtempSync(join(tmpdir(), "larkspire-tools-"));
const database = join(dataDir, "larkspire.db");
const keys = { enter: "\uE007", control: "\uE009" };
const received = [];
let driver;
let session;
let server;
let base;

async function until(what, condition, timeoutMs = 20000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await condition();
    if (value) return value;
    if (Date.now() > end) {
      if (session) writeFileSync(join(out, "workspace-tools-timeout.png"), await session.screenshot().catch(() => Buffer.alloc(0)));
      throw new Error(`timed out waiting for ${what}`);
    }
    await sleep(100);
  }
}

const call = (command, args = {}) => session.invoke(command, args);
const menu = (id) => call("automation_emit", { event: "menu", payload: id });

async function find(using, value) {
  return until(value, async () => {
    try {
      return Object.values(await session.request("POST", "/element", { using, value }))[0];
    } catch {
      return null;
    }
  });
}
const element = (selector) => find("css selector", selector);
const click = async (selector) => session.request("POST", `/element/${await element(selector)}/click`, {});
const type = async (selector, text) => session.request("POST", `/element/${await element(selector)}/value`, { text });
const clear = async (selector) => session.request("POST", `/element/${await element(selector)}/clear`, {});
const textOf = (selector) => session.execute("return document.querySelector(arguments[0])?.textContent ?? null", [selector]);
const clickText = async (testId, name) => session.request("POST", `/element/${await find("xpath", `//*[@data-testid='${testId}'][normalize-space()='${name}']`)}/click`, {});
const sql = (query) => execFileSync("sqlite3", [`file:${database}?mode=ro`, query], { encoding: "utf8" }).trim();

// Waits for the new page, not the old one still showing, and for its bridge to the core.
async function reloadPage() {
  await session.execute("window.beforeReload = true; location.reload()");
  await until("the reloaded page", async () =>
    session.execute("return !window.beforeReload && Boolean(window.larkspireCore?.invoke) && Boolean(document.querySelector('[data-testid=app-root]'))").catch(() => false),
  );
}

async function pressWithControl(key) {
  const actions = [
    { type: "keyDown", value: keys.control },
    { type: "keyDown", value: key },
    { type: "keyUp", value: key },
    { type: "keyUp", value: keys.control },
  ];
  await session.request("POST", "/actions", { actions: [{ type: "key", id: "keyboard", actions }] });
}

before(async () => {
  server = createServer((request, response) => {
    received.push(request.url);
    response.writeHead(200, { "Content-Type": "application/json" }).end('{"ok":true}');
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  base = `http://127.0.0.1:${server.address().port}`;
  driver = await Driver.start({ LARKSPIRE_DATA_DIR: dataDir });
  session = await driver.session(binary, ["--automation"]);
  await element("[data-testid=app-root]");
});

after(async () => {
  await session?.close().catch(() => {});
  await driver?.stop();
  server?.closeAllConnections?.();
  server?.close();
  rmSync(dataDir, { recursive: true, force: true });
});

describe("workspace tools in the real window", () => {
  it("replaces a host across a collection and every request of it changes in the database", async () => {
    const hosts = await call("create_collection", { name: "Hosts", data: {} });
    const folder = await call("create_folder", { collectionId: hosts.id, parentId: null, name: "Nested" });
    for (const [parentId, path] of [[null, "a"], [null, "b"], [folder.id, "c"]]) {
      await call("create_request", { collectionId: hosts.id, parentId, name: `Get ${path}`, data: { method: "GET", url: `https://old.example.test/${path}` } });
    }
    const other = await call("create_collection", { name: "Other", data: {} });
    await call("create_request", { collectionId: other.id, parentId: null, name: "Elsewhere", data: { method: "GET", url: "https://old.example.test/z" } });
    await reloadPage();

    await menu("replace");
    await element("[data-testid=replace-dialog]");
    await click(`[data-testid=replace-scope] option[value="collection:${hosts.id}"]`);
    await type("[data-testid=replace-find]", "old.example.test");
    await type("[data-testid=replace-with]", "new.example.test");
    await until("the hits", async () => (await textOf("[data-testid=replace-summary]"))?.startsWith("3 matches in 3 places"));
    await click("[data-testid=replace-run]");
    await until("the result", async () => (await textOf("[data-testid=replace-result]"))?.startsWith("Replaced 3 matches in 3 places"));

    const urls = (collectionId) => sql(`SELECT json_extract(data, '$.url') FROM items WHERE kind = 'request' AND collection_id = '${collectionId}' ORDER BY name`).split("\n");
    assert.deepEqual(urls(hosts.id), ["https://new.example.test/a", "https://new.example.test/b", "https://new.example.test/c"]);
    assert.deepEqual(urls(other.id), ["https://old.example.test/z"]);
    await click("[data-testid=replace-dialog] .dialog-title button");
  });

  it("sends with a global and an environment variable edited in their tabs", async () => {
    const stage = await call("create_environment", { name: "Stage", variables: [{ key: "host", value: base, enabled: true }, { key: "path", value: "wrong", enabled: true }] });
    const collection = await call("create_collection", { name: "Sending", data: {} });
    await call("create_request", { collectionId: collection.id, parentId: null, name: "Echo", data: { method: "GET", url: "{{host}}/{{path}}?who={{who}}" } });
    await reloadPage();

    await click("[data-testid=section-environments]");
    await clickText("environment-name", "Globals");
    await click("[data-testid=environment-tab] [data-testid=variable-add]");
    await type("[data-testid=environment-tab] [data-testid=variable-row]:last-child [data-testid=variable-key]", "who");
    await type("[data-testid=environment-tab] [data-testid=variable-row]:last-child [data-testid=variable-value]", "ada");
    await click("[data-testid=environment-save]");
    await until("the saved globals", async () => sql("SELECT variables FROM environments WHERE is_global = 1").includes('"ada"'));

    await clickText("environment-name", "Stage");
    await until("the Stage tab", async () => (await session.execute("return document.querySelector('[data-testid=environment-tab-name]')?.value")) === "Stage");
    await clear("[data-testid=environment-tab] [data-testid=variable-row]:nth-child(2) [data-testid=variable-value]");
    await type("[data-testid=environment-tab] [data-testid=variable-row]:nth-child(2) [data-testid=variable-value]", "echo");
    await click("[data-testid=environment-save]");
    await click("[data-testid=environment-active]");
    await until("the saved environment", async () => sql(`SELECT variables FROM environments WHERE id = '${stage.id}'`).includes('"echo"'));

    await click("[data-testid=section-collections]");
    await clickText("tree-name", "Sending");
    await clickText("tree-name", "Echo");
    await click("[data-testid=request-url]");
    await pressWithControl(keys.enter);
    await until("the echo server's request", async () => received.length === 1);
    assert.equal(received[0], "/echo?who=ada");
  });
});
