// Find and replace and the environments editor in the real window through the real core:
// a host replaced across one collection is changed in every request of the database and
// nowhere else; a global and an environment edited in their tabs both resolve in a send.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { keys, useWindow } from "./webdriver.mjs";
import { serveOnLoopback, stopServer } from "./loopback.mjs";

const app = useWindow("workspace-tools");
const { call, menu } = app;
const database = join(app.dataDir, "larkspire.db");
const received = [];
let server;
let base;

const clickText = async (testId, name) => app.session.request("POST", `/element/${await app.session.find("xpath", `//*[@data-testid='${testId}'][normalize-space()='${name}']`)}/click`, {});
// A variable's key or value is light text until clicked; its editor then takes the new text
// over all of the old (selected with Ctrl+A: clearing the editor would take its focus, and
// with it the editor, away); Escape closes the completions offered for what was typed.
async function editCell(row, column, text) {
  const cell = `[data-testid=environment-tab] [data-testid=variable-row]:${row} [data-testid=variable-${column}`;
  await app.session.click(`${cell}]`);
  await app.session.find("css selector", `${cell}-input]`);
  await app.session.pressWithControl("a");
  await app.session.type(`${cell}-input]`, text);
  await app.session.textIs(`${cell}-input]`, new RegExp(`^${text}$`));
  await app.session.type(`${cell}-input]`, keys.escape);
}
const sql = (query) => execFileSync("sqlite3", [`file:${database}?mode=ro`, query], { encoding: "utf8" }).trim();

before(async () => {
  ({ server, base } = await serveOnLoopback((request, response) => {
    received.push(request.url);
    response.writeHead(200, { "Content-Type": "application/json" }).end('{"ok":true}');
  }));
});

after(() => stopServer(server));

describe("workspace tools in the real window", () => {
  it("replaces a host across a collection and every request of it changes in the database", async () => {
    const hosts = await call("create_collection", { name: "Hosts", data: {} });
    const folder = await call("create_folder", { collectionId: hosts.id, parentId: null, name: "Nested" });
    for (const [parentId, path] of [[null, "a"], [null, "b"], [folder.id, "c"]]) {
      await call("create_request", { collectionId: hosts.id, parentId, name: `Get ${path}`, data: { method: "GET", url: `https://old.example.test/${path}` } });
    }
    const other = await call("create_collection", { name: "Other", data: {} });
    await call("create_request", { collectionId: other.id, parentId: null, name: "Elsewhere", data: { method: "GET", url: "https://old.example.test/z" } });
    await app.session.reload();

    await menu("replace");
    await app.session.find("css selector", "[data-testid=replace-dialog]");
    await app.session.click(`[data-testid=replace-scope] option[value="collection:${hosts.id}"]`);
    await app.session.type("[data-testid=replace-find]", "old.example.test");
    await app.session.type("[data-testid=replace-with]", "new.example.test");
    await app.session.until("the hits", async () => (await app.session.textOf("[data-testid=replace-summary]"))?.startsWith("3 matches in 3 places"));
    await app.session.click("[data-testid=replace-run]");
    await app.session.until("the result", async () => (await app.session.textOf("[data-testid=replace-result]"))?.startsWith("Replaced 3 matches in 3 places"));

    const urls = (collectionId) => sql(`SELECT json_extract(data, '$.url') FROM items WHERE kind = 'request' AND collection_id = '${collectionId}' ORDER BY name`).split("\n");
    assert.deepEqual(urls(hosts.id), ["https://new.example.test/a", "https://new.example.test/b", "https://new.example.test/c"]);
    assert.deepEqual(urls(other.id), ["https://old.example.test/z"]);
    await app.session.click("[data-testid=replace-dialog] .dialog-title button");
  });

  it("sends with a global and an environment variable edited in their tabs", async () => {
    const stage = await call("create_environment", { name: "Stage", variables: [{ key: "host", value: base, enabled: true }, { key: "path", value: "wrong", enabled: true }] });
    const collection = await call("create_collection", { name: "Sending", data: {} });
    await call("create_request", { collectionId: collection.id, parentId: null, name: "Echo", data: { method: "GET", url: "{{host}}/{{path}}?who={{who}}" } });
    await app.session.reload();

    await app.session.click("[data-testid=section-environments]");
    await clickText("environment-name", "Globals");
    await app.session.click("[data-testid=environment-tab] [data-testid=variable-add]");
    await editCell("last-child", "key", "who");
    await editCell("last-child", "value", "ada");
    await app.session.click("[data-testid=environment-save]");
    await app.session.until("the saved globals", async () => sql("SELECT variables FROM environments WHERE is_global = 1").includes('"ada"'));

    await clickText("environment-name", "Stage");
    await app.session.until("the Stage tab", async () => (await app.session.execute("return document.querySelector('[data-testid=environment-tab-name]')?.value")) === "Stage");
    await editCell("nth-child(2)", "value", "echo");
    await app.session.click("[data-testid=environment-save]");
    await app.session.click("[data-testid=environment-active]");
    await app.session.until("the saved environment", async () => sql(`SELECT variables FROM environments WHERE id = '${stage.id}'`).includes('"echo"'));

    await app.session.click("[data-testid=section-collections]");
    await clickText("tree-name", "Sending");
    await clickText("tree-name", "Echo");
    await app.session.click("[data-testid=request-url]");
    await app.session.pressWithControl(keys.enter);
    await app.session.until("the echo server's request", async () => received.length === 1);
    assert.equal(received[0], "/echo?who=ada");
  });

  it("exports a collection's documentation to files through the core, without a secret typed in place", async () => {
    const docs = await call("create_collection", { name: "Shop docs", data: { description: "All about the **shop**." } });
    await call("create_request", {
      collectionId: docs.id,
      parentId: null,
      name: "Create order",
      data: { method: "POST", url: "https://shop.test/orders?api_key=typed-in-query", headers: [{ key: "X-Api-Key", value: "typed-in-header", enabled: true }], body: { mode: "raw", raw: '{"id":1}', language: "json" } },
    });
    await app.session.reload();
    // The save dialog is the shell's own: the page is told the path it would answer.
    const saveAs = async (label, path) => {
      await app.session.execute(`window.larkspireCore.pickSavePath = async () => ${JSON.stringify(path)};`);
      await app.session.click("[data-testid=docs-export]");
      await app.session.until(`the menu item ${label}`, () =>
        app.session.execute("const item = [...document.querySelectorAll('[role=menuitem]')].find((entry) => entry.textContent.includes(arguments[0])); item?.click(); return Boolean(item);", [label]),
      );
      await app.session.until(`the file ${path}`, async () => existsSync(path));
      return readFileSync(path, "utf8");
    };
    // The section shown before the reload may not be kept yet: the collections are asked for.
    await app.session.click("[data-testid=section-collections]");
    await clickText("tree-name", "Shop docs");
    await app.session.execute(`document.querySelector("[data-testid=tree-row][aria-selected=true]").dispatchEvent(new MouseEvent("dblclick", { bubbles: true }));`);
    await app.session.click("[data-testid=place-docs]");
    await app.session.until("the documentation", async () => (await app.session.textOf("[data-testid=docs-kicker]")) === "Documentation · 1 request");

    const markdown = await saveAs("Markdown file…", join(app.filesDir, "shop.md"));
    assert.ok(markdown.startsWith("# Shop docs\n\n1 request\n\nAll about the **shop**.\n\n## POST Create order\n\n`https://shop.test/orders?api_key=<secret>`"), markdown);
    assert.match(markdown, /\| `X-Api-Key` \| `<secret>` \|/);
    assert.match(markdown, /```json\n\{"id":1\}\n```/);
    const html = await saveAs("HTML page…", join(app.filesDir, "shop.html"));
    assert.match(html, /^<!doctype html>\n<html lang="en">/);
    assert.match(html, /<p>All about the <strong>shop<\/strong>.<\/p>/);
    for (const text of [markdown, html]) assert.doesNotMatch(text, /typed-in-(query|header)/);
  });
});
