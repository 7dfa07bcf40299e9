// Import in the real window through the real core: a dropped collection file is
// imported and expanded in the tree, a newer version of it dropped again shows the
// merge review with the stored request beside the imported one, and the applied
// merge is what the workspace and the request's open tab then hold.
import assert from "node:assert/strict";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { Driver, until } from "./webdriver.mjs";

const binary = process.env.LARKSPIRE_BINARY;
const dataDir = mkdtempSync(join(tmpdir(), "larkspire-import-"));
const files = mkdtempSync(join(tmpdir(), "larkspire-import-files-"));
let driver;
let session;

const call = (command, args = {}) => session.invoke(command, args);

const drop = (paths) => call("automation_emit", { event: "file-drop", payload: { type: "drop", paths } });
const click = (selector) => session.execute(`document.querySelector(arguments[0]).click();`, [selector]);

const textMatching = (selector, pattern, timeoutMs = 20000) => session.textMatching(selector, pattern, timeoutMs);

const done = () => session.execute(`[...document.querySelectorAll("[data-testid=import-dialog] button")].find((b) => b.textContent === "Done").click();`);

const treeNames = () => session.execute(`return [...document.querySelectorAll("[data-testid=tree-name]")].map((n) => n.textContent);`);
const rowShown = (name) => until(`the row ${name}`, async () => (await treeNames()).includes(name));

// A tree row by its name gets a click or a double click, as the pointer would give it.
const rowEvent = (name, type) =>
  session.execute(
    `const row = [...document.querySelectorAll("[data-testid=tree-row]")].find((r) => r.querySelector("[data-testid=tree-name]")?.textContent === arguments[0]);
     row.dispatchEvent(new MouseEvent(arguments[1], { bubbles: true, detail: arguments[1] === "dblclick" ? 2 : 1 }));`,
    [name, type],
  );


const collection = (url) =>
  JSON.stringify({
    info: { name: "Shop", _postman_id: "e2e-shop", schema: "https://schema.getpostman.com/json/collection/v2.1.0/collection.json" },
    item: [{ name: "Orders", item: [{ name: "List", request: { method: "GET", url } }] }],
  });

before(async () => {
  driver = await Driver.start({ LARKSPIRE_DATA_DIR: dataDir });
  session = await driver.session(binary, ["--automation"]);
  await session.element("html.is-desktop [data-testid=app-root]");
});

after(async () => {
  await session?.close().catch(() => {});
  await driver?.stop();
  rmSync(dataDir, { recursive: true, force: true });
  rmSync(files, { recursive: true, force: true });
});

describe("import in the window", () => {
  it("imports a dropped file, then reviews and applies its newer version", async () => {
    const path = join(files, "shop.postman_collection.json");
    writeFileSync(path, collection("https://api.test/orders"));
    await drop([path]);
    await textMatching("[data-testid=report-collection]", /^Shop 1 request · 1 folder · 0 variables · v2\.1$/);

    // The one imported collection stands expanded in the tree; its request is opened in a tab.
    await done();
    await rowShown("Orders");
    await rowEvent("Orders", "click");
    await rowShown("List");
    await rowEvent("List", "dblclick");
    await textMatching("[data-testid=tab-name]", /^List$/);
    assert.equal(await session.execute(`return document.querySelector("[data-testid=request-url]").textContent;`), "https://api.test/orders");

    writeFileSync(path, collection("https://api.test/orders?status=open"));
    await drop([path]);
    await textMatching("[data-testid=merge-changed]", /List.*differs: URL/);
    // The stored request beside the imported one, read from the core.
    await click("[data-testid=merge-compare]");
    await textMatching("[data-testid=compare-section]", /^Method and URL− GET https:\/\/api\.test\/orders\+ GET https:\/\/api\.test\/orders\?status=open$/);
    await click("[data-testid=compare-back]");
    await click("[data-testid=import-apply]");
    await textMatching("[data-testid=report-collection]", /^Shop merged · updated: 1$/);
    await done();

    // The open tab took the merged request, and the core's workspace holds it.
    await until("the opened request's URL", async () => (await session.execute(`return document.querySelector("[data-testid=request-url]").textContent;`)) === "https://api.test/orders?status=open");
    const workspace = await call("load_workspace");
    const list = workspace.items.filter((item) => item.name === "List");
    assert.equal(workspace.collections.length, 1);
    assert.equal(list.length, 1);
    assert.equal(list[0].url, "https://api.test/orders?status=open");
  });
});
