// Pasted cURL commands sent by the real window through the real core: each command
// goes to a loopback recording server once from curl itself and once pasted into
// the URL bar and sent, and the two requests must be the same (method, target,
// the headers that are not the client's own, body with the form boundary left
// out); a command with an option the request cannot carry says so on screen.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { promisify } from "node:util";
import { after, before, describe, it } from "node:test";
import { keys, useWindow } from "./webdriver.mjs";
import { serveOnLoopback, stopServer } from "./loopback.mjs";

const app = useWindow("curl-paste");
const { call } = app;
const file = join(app.filesDir, "payload file.txt");
const received = [];
let server;
let base;

function bodyOf(body, type) {
  if (!type?.startsWith("multipart/form-data")) return body.toString("latin1");
  const boundary = /boundary=(.+)$/.exec(type)[1];
  return body.toString("latin1").split(`--${boundary}`).slice(1, -1);
}

// Headers each client writes of its own.
const ownHeaders = new Set(["host", "user-agent", "content-length", "expect", "accept-encoding"]);

function record(request, body) {
  const headers = {};
  for (let at = 0; at < request.rawHeaders.length; at += 2) {
    const name = request.rawHeaders[at].toLowerCase();
    if (ownHeaders.has(name)) continue;
    const value = request.rawHeaders[at + 1];
    headers[name] = name === "content-type" && value.startsWith("multipart/form-data") ? "multipart/form-data" : value;
  }
  received.push({ method: request.method, target: request.url, headers, body: bodyOf(body, request.headers["content-type"]) });
}

const shellWord = (word) => `'${word.replace(/'/g, "'\\''")}'`;
const filled = (words) => words.map((word) => word.replace(/^URL/, base).replace(/^FILE$/, file).replace(/@FILE$/, `@${file}`));

async function curlSends(words) {
  const before = received.length;
  await promisify(execFile)("/usr/bin/curl", ["-s", "-o", "/dev/null", ...words]);
  assert.equal(received.length, before + 1);
  return received[before];
}

async function paste(text, path) {
  await app.session.click("[data-testid=request-url]");
  await call("automation_copy", { text });
  await app.session.pressWithControl("v");
  await app.session.until(`the pasted ${path}`, async () => (await app.session.textOf("[data-testid=request-url]"))?.includes(path));
}

async function windowSends(text, path) {
  await paste(text, path);
  const before = received.length;
  await app.session.pressWithControl(keys.enter);
  await app.session.until(`the window's request to ${path}`, async () => received.length === before + 1);
  return received[before];
}

before(async () => {
  writeFileSync(file, "line one\r\nline two with ü\n");
  ({ server, base } = await serveOnLoopback((request, response) => {
    const chunks = [];
    request.on("data", (chunk) => chunks.push(chunk));
    request.on("end", () => {
      record(request, Buffer.concat(chunks));
      response.writeHead(200, { "Content-Type": "text/plain" }).end("ok");
    });
  }));
});

after(() => stopServer(server));

// The words after "curl" and a piece of the URL the pasted request shows.
const commands = [
  ["a bearer token, an empty header, one taken out and JSON sent as a form", ["--oauth2-bearer", "tok-1", "-H", "X-Empty;", "-H", "X-Gone:", "-d", '{"a":1}', "URL/json"], "/json"],
  ["form fields with a type and a file", ["-F", "name=lark", "-F", 'm={"a":1};type=application/json', "-F", "doc=@FILE", "URL/form"], "/form"],
  ["an upload to a folder URL", ["-T", "FILE", "URL/up/"], "/up/"],
  ["the URL-encoded forms", ["--data-urlencode", "plain text", "--data-urlencode", "=a b", "--data-urlencode", "q=a&b", "-d", "x=%41", "URL/enc"], "/enc"],
  ["the get option with credentials", ["-G", "--data-urlencode", "q=a b", "-u", "user:pa ss", "URL/search?z=0"], "/search"],
];

describe("pasted cURL commands in the real window", () => {
  it("opens a request to paste into", async () => {
    const collection = await call("create_collection", { name: "Pasted", data: {} });
    await call("create_request", { collectionId: collection.id, parentId: null, name: "Target", data: { method: "GET", url: "" } });
    await app.session.reload();
    for (const name of ["Pasted", "Target"]) {
      const row = await app.session.find("xpath", `//*[@data-testid='tree-row'][.//*[@data-testid='tree-name'][normalize-space()='${name}']]`);
      await app.session.request("POST", `/element/${row}/click`, {});
    }
    await app.session.find("css selector", "[data-testid=request-url]");
  });

  for (const [name, template, path] of commands) {
    it(`sends what curl sends: ${name}`, async () => {
      const words = filled(template);
      const fromCurl = await curlSends(words);
      const fromWindow = await windowSends(["curl", ...words.map(shellWord)].join(" \\\n  "), path);
      assert.deepEqual(fromWindow, fromCurl);
    });
  }

  it("says which options it left out", async () => {
    await paste(`curl -x http://127.0.0.1:9 --frobnicate '${base}/proxied'`, "/proxied");
    const text = await app.session.textIs("[data-testid=toast]:last-child", /not all of it/);
    assert.match(text, /proxy http:\/\/127\.0\.0\.1:9/);
    assert.match(text, /--frobnicate/);
  });
});
