// Sending from a request tab through the real core to a server on 127.0.0.1:
// Ctrl+Enter, the answer's panels, a stream, a refused connection, a 20 MB body,
// scripts whose variable is kept in the environment across a restart, and the
// answer read back from history in the restored tab.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { Driver, freePort, keys } from "./webdriver.mjs";
import { serveOnLoopback, stopServer } from "./loopback.mjs";

const binary = process.env.LARKSPIRE_BINARY;
assert.ok(binary, "LARKSPIRE_BINARY names the executable");

const dataDir = mkdtempSync(join(tmpdir(), "larkspire-responses-"));
const database = join(dataDir, "larkspire.db");
let driver;
let session;
let server;
let base;
// The stream's second half waits until the page showed the first.
let releaseStream = () => {};

const bigJson = () => {
  const rows = [];
  for (let index = 0, size = 2; size < 20 * 1024 * 1024; index += 1) {
    const row = JSON.stringify({ id: index, name: `row ${index}`, tags: ["a", "b", "c"], note: "x".repeat(80) });
    rows.push(row);
    size += row.length + 1;
  }
  return `[${rows.join(",")}]`;
};
let big = "";

function answer(request, response) {
  const url = new URL(request.url, base);
  if (url.pathname === "/json") {
    response.writeHead(200, { "Content-Type": "application/json", "Set-Cookie": "flavour=oat; Path=/; HttpOnly", "X-Served-By": "e2e" });
    response.end(JSON.stringify({ hello: "world", list: [1, 2, 3] }));
  } else if (url.pathname === "/events") {
    response.writeHead(200, { "Content-Type": "text/event-stream", "Cache-Control": "no-cache" });
    response.write("event: tick\ndata: one\n\nevent: tick\ndata: two\n\n");
    releaseStream = () => response.end("event: done\ndata: three\n\n");
  } else if (url.pathname === "/page.html") {
    response.writeHead(200, { "Content-Type": "text/html; charset=utf-8" });
    response.end('<!doctype html><html><body><p id="note">Static page</p><img src="http://127.0.0.1:1/pixel.png"><script>document.getElementById("note").textContent = "script ran"</script><p id="end">end</p></body></html>');
  } else if (url.pathname === "/big") {
    response.writeHead(200, { "Content-Type": "application/json" });
    response.end(big);
  } else if (url.pathname === "/token") {
    response.writeHead(200, { "Content-Type": "application/json" });
    response.end(JSON.stringify({ token: request.headers["x-stamp"] ?? "" }));
  } else {
    response.writeHead(404).end();
  }
}

function query(sql) {
  const text = execFileSync("sqlite3", ["-json", `file:${database}?mode=ro`, sql], { encoding: "utf8" });
  return text.trim() === "" ? [] : JSON.parse(text);
}

// A new request tab with the address typed into its URL field, sent with Ctrl+Enter.
async function sendTo(url) {
  const before = await session.execute("return document.querySelectorAll('[data-testid=tab]').length");
  await session.click("[data-testid=tab-new]");
  await session.until("a new tab", async () => (await session.execute("return document.querySelectorAll('[data-testid=tab]').length")) === before + 1);
  const field = await session.find("css selector", "[data-testid=request-url]");
  await session.request("POST", `/element/${field}/click`, {});
  await session.request("POST", `/element/${field}/value`, { text: url });
  await session.pressWithControl(keys.enter);
}

const row = (name) => session.find("xpath", `//*[@data-testid='tree-row'][.//*[@data-testid='tree-name'][normalize-space()='${name}']]`);

async function restart() {
  await session.close();
  await launch();
}

async function launch() {
  session = await driver.launch(binary, { shot: "responses-timeout.png" });
}

before(async () => {
  big = bigJson();
  ({ server, base } = await serveOnLoopback(answer));
  driver = await Driver.start({ LARKSPIRE_DATA_DIR: dataDir });
  await launch();
});

after(async () => {
  await session?.close().catch(() => {});
  await driver?.stop();
  stopServer(server);
  rmSync(dataDir, { recursive: true, force: true });
});

describe("sending from a tab through the real core", () => {
  it("sends with Ctrl+Enter and shows status, headers, body, cookies and timeline", async () => {
    await sendTo(`${base}/json`);
    await session.textIs("[data-testid=response-status]", /^200 OK$/);
    await session.textIs("[data-testid=code-view]", /"hello": "world"/);
    await session.click("[data-testid=response-panel-headers]");
    await session.textIs("[data-testid=headers-panel]", /X-Served-Bye2e/);
    await session.click("[data-testid=response-panel-cookies]");
    await session.textIs("[data-testid=cookies-panel]", /Cookie jar: 1 saved, 0 removed\./);
    await session.textIs("[data-testid=response-cookie]", /^flavouroat127\.0\.0\.1\/Session/);
    await session.click("[data-testid=response-panel-timeline]");
    await session.textIs("[data-testid=timeline-panel]", new RegExp(`Remote address 127\\.0\\.0\\.1:${server.address().port}`));
    await session.textIs("[data-testid=connection-log]", /^[*>] /);
    assert.deepEqual(query("SELECT name, value FROM cookies"), [{ name: "flavour", value: "oat" }]);
  });

  it("streams server-sent events into the view as they come", async () => {
    await sendTo(`${base}/events`);
    await session.until("two live events", async () => (await session.execute("return document.querySelectorAll('[data-testid=response-live] [data-testid=event-row]').length")) === 2);
    releaseStream();
    await session.until("the ended stream", async () => (await session.execute("return document.querySelectorAll('[data-testid=response-done] [data-testid=event-row]').length")) === 3);
    await session.textIs("[data-testid=response-panel-events]", /Events3/);
  });

  it("shows a refused connection as its error card", async () => {
    const closed = await freePort();
    await sendTo(`http://127.0.0.1:${closed}/`);
    await session.textIs("[data-testid=response-error][data-kind=connect] [data-testid=error-card] h3", /^Could not connect$/);
  });

  it("previews an HTML answer in a frame where its scripts do not run", async () => {
    await sendTo(`${base}/page.html`);
    await session.click("[data-testid=body-view] [role=radio]:nth-child(2)");
    const frame = await session.find("css selector", "[data-testid=html-preview]");
    assert.equal(await session.execute("return document.querySelector('[data-testid=html-preview]').getAttribute('sandbox')"), "");
    await session.switchToFrame({ "element-6066-11e4-a52e-4f735466cecf": frame });
    try {
      // The marker after the script: had the script run, the note would have changed by then.
      await session.until("the previewed page", async () => (await session.execute("return document.getElementById('end') !== null")) === true);
      assert.equal(await session.execute("return document.getElementById('note').textContent"), "Static page");
    } finally {
      await session.switchToTop();
    }
  });

  it("shows a 20 MB JSON answer pretty while the page keeps answering", async () => {
    await sendTo(`${base}/big`);
    await session.textIs("[data-testid=body-plain]", /Large response \(\d+\.\d MB\): syntax highlighting is off/);
    await session.textIs("[data-testid=code-view]", /^\[  \{    "id": 0,/);
    // The page still answers a script while the body is on screen.
    assert.equal(await session.execute("return 6 * 7"), 42);
  });

  it("runs a pre-request script and tests; the variable set is kept in the environment across a restart", async () => {
    const collection = await session.invoke("create_collection", { name: "Scripted", data: null });
    await session.invoke("create_request", {
      collectionId: collection.id,
      parentId: null,
      name: "Stamped",
      data: {
        method: "GET",
        url: `${base}/token`,
        headers: [{ key: "X-Stamp", value: "{{stamp}}", enabled: true }],
        scripts: {
          prerequest: 'pm.environment.set("stamp", "s-" + (6 * 7));',
          test: 'pm.test("the token is the stamp", () => pm.expect(pm.response.json().token).to.eql(pm.environment.get("stamp")));',
        },
      },
    });
    const environment = await session.invoke("create_environment", { name: "Local", variables: null });
    await session.invoke("kv_set", { key: "ui", value: JSON.stringify({ expanded: [], activeEnvId: environment.id, section: "collections" }) });
    await restart();
    await session.request("POST", `/element/${await row("Scripted")}/click`, {});
    await session.request("POST", `/element/${await row("Stamped")}/click`, {});
    await session.request("POST", `/element/${await session.find("css selector", "[data-testid=request-url]")}/click`, {});
    await session.pressWithControl(keys.enter);
    await session.textIs("[data-testid=response-panel-tests] .badge", /^1\/1$/);
    await session.click("[data-testid=response-panel-tests]");
    await session.textIs("[data-testid=tests-summary]", /^1 of 1 test passed$/);
    await session.textIs("[data-testid=test-row]", /the token is the stamp/);
    const stored = () => query(`SELECT variables FROM environments WHERE id = '${environment.id}'`)[0]?.variables ?? "[]";
    await session.until("the stamp in the database", async () => JSON.parse(stored()).some((row) => row.key === "stamp" && row.value === "s-42"));
    // The tab list is written a moment after a change: the restart waits for the tab's history id in it.
    const keptTab = () => {
      const text = query("SELECT value FROM kv WHERE key = 'tabs'")[0]?.value ?? "{}";
      return (JSON.parse(text).tabs ?? []).some((tab) => tab.name === "Stamped" && tab.lastHistoryId !== null);
    };
    await session.until("the tab kept with its history id", async () => keptTab());
    await restart();
    // The tab comes back with its last answer, read from history.
    await session.request("POST", `/element/${await row("Stamped")}/click`, {});
    await session.textIs("[data-testid=response-bar]", /history/);
    await session.textIs("[data-testid=response-status]", /^200 OK$/);
    await session.textIs("[data-testid=code-view]", /"token": "s-42"/);
    const workspace = await session.invoke("load_workspace", {});
    const local = workspace.environments.find((entry) => entry.id === environment.id);
    assert.deepEqual(local.variables.map(({ key, value }) => [key, value]), [["stamp", "s-42"]]);
  });
});
