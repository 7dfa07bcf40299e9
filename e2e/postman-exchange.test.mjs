// An exported collection and environment, run by newman, send what the window sends:
// each request of a small collection is sent from its tab through the real core to a
// recording server on 127.0.0.1, the collection and the environment are exported, and
// newman runs the export against the same server. Request by request, the method, path
// and query, the headers that carry meaning, and the body bytes must be the same.
import assert from "node:assert/strict";
import { readFileSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, describe, it } from "node:test";
import { keys, useWindow } from "./webdriver.mjs";
import { serveOnLoopback, stopServer } from "./loopback.mjs";

const out = process.env.LARKSPIRE_E2E_OUT ?? tmpdir();

const peers = join(dirname(fileURLToPath(import.meta.url)), "..", "tests", "export", "peers");
const newman = createRequire(join(peers, "package.json"))("newman");

const app = useWindow("postman-exchange");
const { call } = app;
const files = app.filesDir;
let server;
let base;
const seen = [];

// Headers that differ by design and say nothing about the request itself: who sent
// it (User-Agent) and newman's per-request Postman-Token, newman's Connection and
// Cache-Control defaults, the encodings each client decodes, and the length (the
// body bytes are compared instead).
const ignoredHeaders = new Set(["user-agent", "postman-token", "connection", "cache-control", "accept-encoding", "content-length"]);

function record(request, response) {
  const chunks = [];
  request.on("data", (chunk) => chunks.push(chunk));
  request.on("end", () => {
    seen.push({ method: request.method, url: request.url, rawHeaders: request.rawHeaders, body: Buffer.concat(chunks) });
    response.writeHead(200, { "Content-Type": "application/json" });
    response.end("{}");
  });
}

const row = (key, value, extra = {}) => ({ key, value, enabled: true, description: "", ...extra });
const variable = (key, value) => ({ key, value, enabled: true, secret: false, description: "" });
const auth = (fields) => ({ type: "inherit", bearerToken: "", basicUsername: "", basicPassword: "", apikeyKey: "", apikeyValue: "", apikeyIn: "header", ...fields });
const body = (fields) => ({ mode: "none", raw: "", language: "json", urlencoded: [], formdata: [], file: null, graphqlQuery: "", graphqlVariables: "", ...fields });

// One request of each shape, in stored order; the last ones stand in a folder
// with basic auth of its own.
function requests(upload, binaryBody) {
  return [
    {
      // A parameter typed without "=", an empty header, and a body a GET leaves out.
      name: "Search",
      data: {
        method: "GET",
        url: "{{baseUrl}}/items?q={{term}}&page=2&tag=it's (new)!&flag",
        params: [row("q", "{{term}}"), row("page", "2"), row("tag", "it's (new)!"), row("flag", ""), row("debug", "1", { enabled: false })],
        headers: [row("X-Trace", "t-{{trace}}"), row("X-Empty", ""), row("X-Off", "no", { enabled: false })],
        body: body({ mode: "raw", language: "text", raw: "pruned" }),
      },
    },
    {
      name: "Search with body",
      data: {
        method: "GET",
        url: "{{baseUrl}}/items",
        body: body({ mode: "raw", language: "json", raw: '{"q": "{{term}}"}' }),
        settings: { disableBodyPruning: true },
      },
    },
    {
      name: "Remove",
      data: { method: "DELETE", url: "{{baseUrl}}/items/:id", pathVariables: [row("id", "{{itemId}}")], auth: auth({ type: "none" }) },
    },
    {
      name: "Create",
      data: {
        method: "POST",
        url: "{{baseUrl}}/items",
        headers: [row("Accept", "application/json")],
        auth: auth({ type: "apikey", apikeyKey: "X-Api-Key", apikeyValue: "{{apiKey}}", apikeyIn: "header" }),
        body: body({ mode: "raw", language: "json", raw: '{\n  "name": "{{term}}",\n  "count": 3\n}' }),
      },
    },
    {
      name: "Sign in",
      // newman also escapes !'()* in form values; both decode to the same fields.
      compare: "form",
      data: {
        method: "POST",
        url: "{{baseUrl}}/session?next=home",
        params: [row("next", "home")],
        auth: auth({ type: "apikey", apikeyKey: "api_key", apikeyValue: "{{apiKey}}", apikeyIn: "query" }),
        body: body({ mode: "urlencoded", urlencoded: [row("user", "ann"), row("note", "{{term}} & more"), row("sign", "a+b=c (d)!*'~"), row("skip", "x", { enabled: false })] }),
      },
    },
    {
      name: "Upload",
      data: {
        method: "POST",
        url: "{{baseUrl}}/upload",
        auth: auth({ type: "bearer", bearerToken: "own-token" }),
        body: body({
          mode: "formdata",
          formdata: [
            { key: "title", value: "{{term}}", kind: "text", files: [], enabled: true },
            { key: "meta", value: '{"a":1}', kind: "text", files: [], enabled: true, contentType: "application/json" },
            { key: "attachment", value: "", kind: "file", files: [upload], enabled: true },
            { key: "left", value: "out", kind: "text", files: [], enabled: false },
          ],
        }),
      },
    },
    {
      name: "Patch file",
      // The window sends a file as is, as its body editor says; newman declares it binary.
      newmanAdds: [["content-type", "application/octet-stream"]],
      data: { method: "PATCH", url: "{{baseUrl}}/items/7/blob", body: body({ mode: "file", file: binaryBody }) },
    },
    {
      name: "Query graph",
      // The window writes the variables it parsed without spaces, newman the text as typed.
      compare: "json",
      data: {
        method: "POST",
        url: "{{baseUrl}}/graphql",
        body: body({ mode: "graphql", graphqlQuery: "query Item($id: ID!) { item(id: $id) { name } }", graphqlVariables: '{ "id": "{{itemId}}" }' }),
      },
    },
    {
      name: "Replace",
      folder: true,
      data: { method: "PUT", url: "{{baseUrl}}/items/7", body: body({ mode: "raw", language: "text", raw: "plain {{term}}" }) },
    },
    {
      name: "Describe",
      folder: true,
      data: { method: "OPTIONS", url: "{{baseUrl}}/items", body: body({ mode: "raw", language: "xml", raw: "<item><name>{{term}}</name></item>" }) },
    },
  ];
}

const treeRow = (name) => app.session.find("xpath", `//*[@data-testid='tree-row'][.//*[@data-testid='tree-name'][normalize-space()='${name}']]`);
const activeTab = () => app.session.textOf("[data-testid=tab][aria-selected=true] [data-testid=tab-name]");

// Opens the saved request in its tab and sends it; waits until the server has it.
async function sendFromTab(name) {
  const before = seen.length;
  await app.session.request("POST", `/element/${await treeRow(name)}/click`, {});
  await app.session.until(`the tab of ${name}`, async () => (await activeTab()) === name);
  await app.session.click("[data-testid=request-url]");
  await app.session.pressWithControl(keys.enter);
  await app.session.until(`${name} at the server`, async () => seen.length === before + 1);
}

function runNewman(collection, environment) {
  return new Promise((resolve, reject) => {
    newman.run({ collection, environment, reporters: [] }, (error, summary) => {
      if (error) reject(error);
      else resolve(summary);
    });
  });
}

// What of one received request is compared: the boundary of a multipart body is the
// one thing each client picks on its own, so it is replaced by a mark in both. A body
// compared as "form" is its decoded fields, as "json" its value; any other its bytes.
function comparable({ method, url, rawHeaders, body: bytes }, compare) {
  const headers = [];
  for (let i = 0; i < rawHeaders.length; i += 2) {
    const name = rawHeaders[i].toLowerCase();
    if (!ignoredHeaders.has(name)) headers.push([name, rawHeaders[i + 1]]);
  }
  const type = headers.find(([name]) => name === "content-type")?.[1] ?? "";
  const boundary = /boundary=(.+)$/.exec(type)?.[1];
  let body = bytes.toString("latin1");
  if (boundary) {
    body = body.split(boundary).join("<boundary>");
    for (const header of headers) if (header[0] === "content-type") header[1] = header[1].replace(boundary, "<boundary>");
  }
  if (compare === "form") body = body.split("&").map((pair) => pair.split("=").map(decodeURIComponent));
  if (compare === "json") body = JSON.parse(bytes.toString("utf8"));
  headers.sort(([a], [b]) => a.localeCompare(b));
  return { method, url, headers, body };
}

// The headers newman is known to add to a request, checked and then set aside.
function withoutAdded(request, added = []) {
  const headers = request.headers.filter(([name, value]) => !added.some(([key, text]) => key === name && text === value));
  assert.equal(request.headers.length - headers.length, added.length, `newman adds ${JSON.stringify(added)} to ${request.name}`);
  return { ...request, headers };
}

before(async () => {
  ({ server, base } = await serveOnLoopback(record));
});

after(() => stopServer(server));

describe("an exported collection in newman", () => {
  it("sends request by request what the window sends", async () => {
    const upload = join(files, "notes.txt");
    writeFileSync(upload, "first line\nsecond line\n");
    const binaryBody = join(files, "blob.bin");
    writeFileSync(binaryBody, Buffer.from([0, 1, 2, 254, 255, 10, 13, 37]));

    const collection = await call("create_collection", {
      name: "Exchange",
      data: {
        description: "",
        auth: auth({ type: "bearer", bearerToken: "{{token}}" }),
        scripts: { prerequest: "", test: "" },
        variables: [variable("token", "col-token-1"), variable("apiKey", "k-123"), variable("itemId", "7"), variable("trace", "from-collection")],
      },
    });
    const all = requests(upload, binaryBody);
    for (const { name, data } of all.filter((entry) => !entry.folder)) {
      await call("create_request", { collectionId: collection.id, parentId: null, name, data });
    }
    const folder = await call("create_folder", { collectionId: collection.id, parentId: null, name: "Admin" });
    const folderAuth = auth({ type: "basic", basicUsername: "ann", basicPassword: "{{password}}" });
    await call("save_folder", { id: folder.id, name: "Admin", data: { description: "", auth: folderAuth, scripts: { prerequest: "", test: "" } } });
    for (const { name, data } of all.filter((entry) => entry.folder)) {
      await call("create_request", { collectionId: collection.id, parentId: folder.id, name, data });
    }
    const environment = await call("create_environment", {
      name: "Local",
      variables: [
        variable("baseUrl", base),
        variable("term", "blue shoes"),
        variable("trace", "42"),
        { ...variable("password", "s3cret"), secret: true },
      ],
    });
    // The active environment is read when the page starts.
    await call("kv_set", { key: "ui", value: JSON.stringify({ expanded: [collection.id, folder.id], activeEnvId: environment.id, section: "collections" }) });
    await app.session.reload();

    for (const { name } of all) await sendFromTab(name);
    const fromWindow = seen.splice(0);

    const collectionFile = join(files, "exchange.postman_collection.json");
    const environmentFile = join(files, "local.postman_environment.json");
    assert.equal(await call("export_collection", { id: collection.id, path: collectionFile }), 0);
    assert.equal(await call("export_environment", { id: environment.id, path: environmentFile, includeSecrets: true }), null);
    const summary = await runNewman(JSON.parse(readFileSync(collectionFile, "utf8")), JSON.parse(readFileSync(environmentFile, "utf8")));
    assert.deepEqual(summary.run.failures.map((failure) => failure.error?.message), []);
    const fromNewman = seen.splice(0);

    const described = (list) => list.map((request, index) => ({ name: all[index].name, ...comparable(request, all[index].compare) }));
    const sent = described(fromWindow);
    const run = described(fromNewman);
    writeFileSync(join(out, "postman-exchange-seen.json"), JSON.stringify({ window: sent, newman: run }, null, 2));
    assert.deepEqual(
      run.map((request, index) => withoutAdded(request, all[index].newmanAdds)),
      sent,
    );
  });
});
