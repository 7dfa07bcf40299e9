// An OpenAPI description imported through the real core and each of its requests sent
// from its tab to recording servers on 127.0.0.1: templated segments of any shape,
// the nearest servers, serialization styles, examples on items, path values encoded
// as one segment and dot segments sent as written, checked on the wire.
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { keys, useWindow } from "./webdriver.mjs";
import { serveOnLoopback, stopServer } from "./loopback.mjs";

const app = useWindow("openapi-wire");
const { call } = app;
const seen = [];
const servers = {};

const recorder = (name) => (request, response) => {
  const chunks = [];
  request.on("data", (chunk) => chunks.push(chunk));
  request.on("end", () => {
    seen.push({ server: name, method: request.method, target: request.url, headers: request.headers, body: Buffer.concat(chunks).toString("utf8") });
    response.writeHead(200, { "Content-Type": "application/json" });
    response.end("{}");
  });
};

const required = (name, where, fields) => ({ name, in: where, required: true, ...fields });

function description() {
  return {
    openapi: "3.0.3",
    info: { title: "Wire", version: "1" },
    servers: [{ url: `${servers.main.base}/api` }],
    paths: {
      "/Calls/{Sid}.json": { get: { summary: "Call", parameters: [required("Sid", "path", { example: "CA 1/x?y" })] } },
      "/compare/{base}...{head}": {
        get: { summary: "Compare", parameters: [required("base", "path", { example: "main" }), required("head", "path", { example: "dev" })] },
      },
      "/items": {
        get: {
          summary: "Items",
          parameters: [
            required("ids", "query", { schema: { type: "array", items: { type: "integer" } }, example: [1, 2] }),
            required("tags", "query", { schema: { type: "array", items: { type: "string", example: "red" } } }),
            required("f", "query", { explode: false, example: ["a", "b"] }),
            required("X-Ids", "header", { example: [3, 4] }),
            required("c", "cookie", { example: [5, 6] }),
          ],
        },
      },
      "/m/{point}": { get: { summary: "Matrix", parameters: [required("point", "path", { style: "matrix", explode: true, example: [1, 2] })] } },
      "/up/../admin": { get: { summary: "Dots" } },
      "/assets": {
        post: {
          summary: "Upload",
          servers: [{ url: `${servers.other.base}/{area}`, variables: { area: { default: "up" } } }],
          requestBody: {
            content: {
              "application/x-www-form-urlencoded": {
                schema: { type: "object", required: ["ids"], properties: { ids: { type: "array", items: { type: "integer" } } } },
                example: { ids: [7, 8] },
              },
            },
          },
        },
      },
      "/reports": { servers: [{ url: `${servers.other.base}/path` }], get: { summary: "Reports" } },
    },
  };
}

// What each request must be at its server.
const expected = [
  { name: "Call", server: "main", method: "GET", target: "/api/Calls/CA%201%2Fx%3Fy.json" },
  { name: "Compare", server: "main", method: "GET", target: "/api/compare/main...dev" },
  { name: "Items", server: "main", method: "GET", target: "/api/items?ids=1&ids=2&tags=red&f=a,b", headers: { "x-ids": "3,4", cookie: "c=5; c=6" } },
  { name: "Matrix", server: "main", method: "GET", target: "/api/m/;point=1;point=2" },
  { name: "Dots", server: "main", method: "GET", target: "/api/up/../admin" },
  { name: "Upload", server: "other", method: "POST", target: "/up/assets", body: "ids=7&ids=8" },
  { name: "Reports", server: "other", method: "GET", target: "/path/reports" },
];

const treeRow = (name) => app.session.find("xpath", `//*[@data-testid='tree-row'][.//*[@data-testid='tree-name'][normalize-space()='${name}']]`);
const activeTab = () => app.session.textOf("[data-testid=tab][aria-selected=true] [data-testid=tab-name]");

async function sendFromTab(name) {
  const before = seen.length;
  await app.session.request("POST", `/element/${await treeRow(name)}/click`, {});
  await app.session.until(`the tab of ${name}`, async () => (await activeTab()) === name);
  await app.session.click("[data-testid=request-url]");
  await app.session.pressWithControl(keys.enter);
  await app.session.until(`${name} at a server`, async () => seen.length === before + 1);
  return seen[before];
}

before(async () => {
  servers.main = await serveOnLoopback(recorder("main"));
  servers.other = await serveOnLoopback(recorder("other"));
});

after(() => {
  stopServer(servers.main?.server);
  stopServer(servers.other?.server);
});

describe("an imported OpenAPI description on the wire", () => {
  it("sends each operation as the description defines it", async () => {
    const file = join(app.filesDir, "wire.openapi.json");
    writeFileSync(file, JSON.stringify(description()));
    const answer = await call("import_paths", { paths: [file] });
    assert.equal(answer.report.collections.length, 1, JSON.stringify(answer));
    assert.deepEqual(answer.report.warnings.map((warning) => warning.message), ["Cookie parameters go in a Cookie header: 1"]);

    const workspace = await call("load_workspace");
    await call("kv_set", { key: "ui", value: JSON.stringify({ expanded: [workspace.collections[0].id], section: "collections" }) });
    await app.session.reload();

    for (const want of expected) {
      const got = await sendFromTab(want.name);
      assert.equal(`${got.server} ${got.method} ${got.target}`, `${want.server} ${want.method} ${want.target}`, want.name);
      for (const [header, value] of Object.entries(want.headers ?? {})) assert.equal(got.headers[header], value, `${want.name}: ${header}`);
      if (want.body !== undefined) assert.equal(got.body, want.body, `${want.name}: body`);
    }
  });
});
