// cURL paste and the vault in the real window through the real core: a pasted
// command becomes the request, a collection variable and a vault secret resolve
// in its URL and header when it is sent to a server on 127.0.0.1, and after a
// restart the vault's secrets are back while the database file holds none of
// them in the clear.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { keys, useWindow } from "./webdriver.mjs";
import { serveOnLoopback, stopServer } from "./loopback.mjs";

const app = useWindow("vault-curl");
const { call, menu } = app;
const database = join(app.dataDir, "larkspire.db");
// One secret goes out with the request (the history keeps what was sent), the other is only kept.
const sentSecret = "Sent-S3cret-4411";
const keptSecret = "Kept-S3cret-9027";
const received = [];
let server;
let base;

const valueOf = (selector) => app.session.execute("return document.querySelector(arguments[0])?.value ?? null", [selector]);

const row = (name) => app.session.find("xpath", `//*[@data-testid='tree-row'][.//*[@data-testid='tree-name'][normalize-space()='${name}']]`);

async function addSecret(name, value) {
  await app.session.type("[data-testid=vault-new-name]", name);
  await app.session.type("[data-testid=vault-new-value]", value);
  await app.session.type("[data-testid=vault-new-value]", keys.enter);
  await app.session.until(`the secret ${name}`, async () => (await valueOf(`[aria-label="Value of ${name}"]`)) === value);
}

const storedBytes = () => Buffer.concat([database, `${database}-wal`].map((file) => readFileSync(file, { flag: "r" }))).toString("latin1");
const storedVault = () => execFileSync("sqlite3", [`file:${database}?mode=ro`, "SELECT value FROM kv WHERE key = 'vault'"], { encoding: "utf8" }).trim();

before(async () => {
  ({ server, base } = await serveOnLoopback((request, response) => {
    received.push({ url: request.url, headers: request.headers });
    response.writeHead(200, { "Content-Type": "application/json" }).end('{"ok":true}');
  }));
});

after(() => stopServer(server));

describe("cURL paste and the vault in the real window", () => {
  it("pastes a command into the URL bar and sends it with a collection variable and a vault secret resolved", async () => {
    const collection = await call("create_collection", { name: "Pasted", data: { variables: [{ key: "host", value: base, enabled: true }] } });
    await call("create_request", { collectionId: collection.id, parentId: null, name: "Target", data: { method: "GET", url: "" } });
    await app.session.reload();

    await menu("vault");
    await app.session.find("css selector", "[data-testid=vault-dialog]");
    await addSecret("apiToken", sentSecret);
    await addSecret("dbPassword", keptSecret);
    await app.session.click("[data-testid=vault-dialog] .dialog-title button");

    await app.session.request("POST", `/element/${await row("Pasted")}/click`, {});
    await app.session.request("POST", `/element/${await row("Target")}/click`, {});
    await app.session.click("[data-testid=request-url]");
    await call("automation_copy", { text: `curl -X POST '{{host}}/echo?key={{vault:apiToken}}' \\\n  -H 'X-Token: {{vault:apiToken}}' \\\n  -H 'X-Host: {{host}}' \\\n  --data-raw '{"a":1}'` });
    await app.session.pressWithControl("v");
    await app.session.until("the pasted request", async () => (await app.session.textOf("[data-testid=request-method]")) === "POST");
    assert.equal(await app.session.textOf("[data-testid=request-url]"), "{{host}}/echo?key={{vault:apiToken}}");
    await app.session.click("[data-testid=panel-headers]");
    const headers = await app.session.execute("return [...document.querySelectorAll('[data-testid=panel-body-headers] .kv-key')].map((cell) => cell.textContent).filter(Boolean)");
    // curl sends data without a type of its own as a form, and so does the pasted request.
    assert.deepEqual(headers, ["X-Token", "X-Host", "Content-Type"]);

    await app.session.click("[data-testid=request-more]");
    await app.session.execute("[...document.querySelectorAll('[role=menuitem]')].find((item) => item.textContent === 'Request preview').click()");
    await app.session.until("the request preview", async () => (await app.session.textOf("[data-testid=preview-method]")) === "POST");
    const previewHeader = (name) => app.session.execute("return [...document.querySelectorAll('[data-testid=preview-header]')].find((row) => row.cells[0].textContent === arguments[0])?.cells[1].textContent ?? null", [name]);
    assert.equal(await app.session.textOf("[data-testid=preview-url]"), `${base}/echo?key=${"•".repeat(sentSecret.length)}`);
    assert.equal(await previewHeader("X-Host"), base);
    assert.equal(await previewHeader("X-Token"), "•".repeat(sentSecret.length));
    assert.equal(await app.session.textOf("[data-testid=preview-body]"), '{"a":1}');
    await app.session.click("[data-testid=preview-secrets]");
    await app.session.until("the secret shown", async () => (await previewHeader("X-Token")) === sentSecret);
    assert.equal(await app.session.textOf("[data-testid=preview-url]"), `${base}/echo?key=${sentSecret}`);
    await app.session.click("[data-testid=request-preview] .dialog-title button");

    await app.session.pressWithControl(keys.enter);
    await app.session.until("the echo server's request", async () => received.length === 1);
    assert.equal(received[0].url, `/echo?key=${sentSecret}`);
    assert.equal(received[0].headers["x-token"], sentSecret);
    assert.equal(received[0].headers["x-host"], base);
    await app.session.until("the answer", async () => /^200/.test((await app.session.textOf("[data-testid=response-status]")) ?? ""));
  });

  it("finds the vault's secrets again after a restart, sealed in the database file", async () => {
    await app.session.close();
    await app.relaunch();
    await menu("vault");
    await app.session.find("css selector", "[data-testid=vault-dialog]");
    await app.session.until("the kept secrets", async () => (await valueOf('[aria-label="Value of dbPassword"]')) === keptSecret);
    assert.equal(await valueOf('[aria-label="Value of apiToken"]'), sentSecret);
    assert.match(storedVault(), /^lk-sealed:1:(keyring|file):/);
    assert.equal(storedBytes().includes(keptSecret), false, "the kept secret is nowhere in the file in the clear");
  });
});
