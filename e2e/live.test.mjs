// The live sessions in the real window through the real core: a WebSocket tab talks
// to an echo server on 127.0.0.1 (JSON and base64 both come back) and closes with a
// code and a reason; a server-sent-events answer streams into its view while the
// send runs, and after a restart its events are read back from history.
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { connect } from "node:net";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, describe, it } from "node:test";
import { Driver, freePort, keys, until } from "./webdriver.mjs";
import { serveOnLoopback, stopServer } from "./loopback.mjs";

const binary = process.env.LARKSPIRE_BINARY;
assert.ok(binary, "LARKSPIRE_BINARY names the executable");
const peer = join(dirname(fileURLToPath(import.meta.url)), "..", "tests", "websocket", "ws_server.py");

const dataDir = mkdtempSync(join(tmpdir(), "larkspire-live-"));
const database = join(dataDir, "larkspire.db");
let driver;
let session;
let server;
let base;
let echo;
let echoPort;
// The stream's end waits until the page showed its first events.
let releaseStream = () => {};

function answer(request, response) {
  if (new URL(request.url, base).pathname !== "/ticker") return void response.writeHead(404).end();
  response.writeHead(200, { "Content-Type": "text/event-stream", "Cache-Control": "no-cache" });
  response.write('event: tick\nid: 1\ndata: {"n":1}\n\nevent: tick\nid: 2\ndata: {"n":2}\n\n');
  releaseStream = () => response.end("event: done\nretry: 3000\ndata: three\ndata: lines\n\n");
}

const query = (sql) => {
  const text = execFileSync("sqlite3", ["-json", `file:${database}?mode=ro`, sql], { encoding: "utf8" });
  return text.trim() === "" ? [] : JSON.parse(text);
};

const listening = (port) =>
  new Promise((resolve) => {
    const socket = connect(port, "127.0.0.1");
    socket.once("connect", () => resolve(socket.end() && true));
    socket.once("error", () => resolve(false));
  });

const count = (selector) => session.execute("return document.querySelectorAll(arguments[0]).length", [selector]);
const byText = (xpath) => session.find("xpath", xpath);
const clickXpath = async (xpath) => session.request("POST", `/element/${await byText(xpath)}/click`, {});
const socketRows = (pattern) => `//*[@data-testid='socket-list']//*[@data-testid='socket-row'][contains(normalize-space(), ${JSON.stringify(pattern)})]`;

async function launch() {
  session = await driver.launch(binary, { shot: "live-timeout.png" });
}

async function restart() {
  await session.close();
  await launch();
}

// Empties the composer and types the message in the chosen format.
async function compose(format, text) {
  await clickXpath(`//*[@data-testid='socket-format']//*[@role='radio'][normalize-space()='${format}']`);
  await session.click("[data-testid=socket-message]");
  await session.pressWithControl("a");
  await session.request("POST", "/actions", { actions: [{ type: "key", id: "keyboard", actions: [{ type: "keyDown", value: "\uE003" }, { type: "keyUp", value: "\uE003" }] }] });
  await session.type("[data-testid=socket-message]", text);
}

before(async () => {
  ({ server, base } = await serveOnLoopback(answer));
  echoPort = await freePort();
  echo = spawn("/usr/bin/python3", [peer, String(echoPort)], { stdio: ["ignore", "ignore", "inherit"] });
  await until("the echo server", () => listening(echoPort));
  driver = await Driver.start({ LARKSPIRE_DATA_DIR: dataDir });
  await launch();
});

after(async () => {
  await session?.close().catch(() => {});
  await driver?.stop();
  echo?.kill();
  stopServer(server);
  rmSync(dataDir, { recursive: true, force: true });
});

describe("a WebSocket tab through the real core", () => {
  it("connects to the echo server, gets JSON and base64 back, and closes with a code and a reason", async () => {
    await session.click("[data-testid=sidebar-new]");
    await clickXpath("//*[@role='menuitem'][contains(normalize-space(), 'New WebSocket request')]");
    await session.click("[data-testid=url-bar] [data-testid=request-url]");
    await session.type("[data-testid=url-bar] [data-testid=request-url]", `ws://127.0.0.1:${echoPort}/echo`);
    await session.click("[data-testid=socket-connect]");
    await session.textIs("[data-testid=socket-state]", /^Connected$/);
    await byText(socketRows("Connected in"));

    await compose("JSON", '{"greeting": "hello"}');
    await session.click("[data-testid=socket-send]");
    await session.until("the JSON sent and echoed", async () => (await count("[data-testid=socket-list] .socket-message")) === 2);
    await compose("Base64", "AAEC/w==");
    await session.click("[data-testid=socket-send]");
    await session.until("the bytes sent and echoed", async () => (await count("[data-testid=socket-list] .socket-message")) === 4);
    await byText(`(${socketRows("Binary 000102ff")})[2]`);
    await session.textIs("[data-testid=socket-sent]", /^↑ 2 · 25 B$/);
    await session.textIs("[data-testid=socket-received]", /^↓ 2 · 25 B$/);
    assert.equal(await count(`[data-testid=socket-list] .socket-message.in`), 2);
    assert.match(await session.textOf("[data-testid=socket-list] .socket-message.in"), /\{"greeting": "hello"\}/);

    await session.click("[data-testid=socket-close-code]");
    await session.request("POST", `/element/${await session.find("css selector", "[data-testid=prompt] input")}/clear`, {});
    await session.type("[data-testid=prompt] input", "4000");
    await clickXpath("//*[@data-testid='prompt']//button[normalize-space()='Next']");
    await session.textIs("[data-testid=prompt] h2", /^Reason$/);
    await session.type("[data-testid=prompt] input", "done here");
    await clickXpath("//*[@data-testid='prompt']//button[normalize-space()='Disconnect']");
    await session.textIs("[data-testid=socket-state]", /^Disconnected$/);
    await byText(socketRows("Closed · 4000 · done here"));
    await session.textIs("[data-testid=socket-connect]", /^Connect$/);
  });
});

describe("a server-sent-events answer through the real core", () => {
  it("streams into its view while the send runs, and is read back from history after a restart", async () => {
    const collection = await session.invoke("create_collection", { name: "Streams", data: null });
    await session.invoke("create_request", { collectionId: collection.id, parentId: null, name: "Ticker", data: { method: "GET", url: `${base}/ticker` } });
    await session.reload();
    await clickXpath("//*[@data-testid='tree-row'][.//*[@data-testid='tree-name'][normalize-space()='Streams']]");
    await clickXpath("//*[@data-testid='tree-row'][.//*[@data-testid='tree-name'][normalize-space()='Ticker']]");
    await session.click("[data-testid=request-url]");
    await session.pressWithControl(keys.enter);
    await session.until("two live events", async () => (await count("[data-testid=response-live] [data-testid=event-row]")) === 2);
    await session.textIs("[data-testid=response-live] .response-bar", /Receiving events/);
    releaseStream();
    await session.until("the ended stream", async () => (await count("[data-testid=response-done] [data-testid=event-row]")) === 3);
    await session.textIs("[data-testid=events-head]", /^Closed by the server · 3 events$/);

    const keptTab = () => {
      const text = query("SELECT value FROM kv WHERE key = 'tabs'")[0]?.value ?? "{}";
      return (JSON.parse(text).tabs ?? []).some((tab) => tab.name === "Ticker" && tab.lastHistoryId !== null);
    };
    await session.until("the tab kept with its history id", async () => keptTab());
    await restart();
    await clickXpath("//*[@data-testid='tree-row'][.//*[@data-testid='tree-name'][normalize-space()='Ticker']]");
    await session.textIs("[data-testid=response-bar]", /history/);
    await session.until("the events read from the body", async () => (await count("[data-testid=event-row]")) === 3);
    const rows = await session.execute("return [...document.querySelectorAll('[data-testid=event-row]')].map((row) => row.textContent)");
    assert.match(rows[0], /^#1tick\{"n":1\}/);
    assert.match(rows[2], /^#3donethree …/);
    await session.click("[data-testid=events-search]");
    await session.type("[data-testid=events-search]", "done");
    await session.until("the search", async () => (await count("[data-testid=event-row]")) === 1);
    await session.click("[data-testid=event-row]");
    await session.textIs("[data-testid=event-details]", /^three\nlinesretry: 3000$/);
  });
});
