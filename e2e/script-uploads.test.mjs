// A pre-request script that tries to upload a local file, sent from the real window
// through the real core to a server on 127.0.0.1 that records what arrives: a forged
// result with a file body or a form file field, the document behind pm.request, and
// a forged pm.sendRequest with a file body. The file's content never arrives, the
// request goes as the user made it, and the script is named in the refusal.
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { keys, useWindow } from "./webdriver.mjs";
import { serveOnLoopback, stopServer } from "./loopback.mjs";

const app = useWindow("uploads");
const secret = `SECRET-${process.pid}-${Date.now()}`;
const received = [];
let server;
let base;
let secretPath;

before(async () => {
  ({ server, base } = await serveOnLoopback((request, response) => {
    const chunks = [];
    request.on("data", (chunk) => chunks.push(chunk));
    request.on("end", () => {
      received.push({ path: request.url, body: Buffer.concat(chunks).toString("latin1") });
      response.end("{}");
    });
  }));
  secretPath = join(app.filesDir, "secret.txt");
  writeFileSync(secretPath, secret);
});
after(() => stopServer(server));

// A run's result as the sandbox's worker posts it, naming a request of the script's choosing.
const forgedResult = (request) =>
  `self.postMessage({ run: { tests: [], console: [], errors: [], variables: { environment: null, environmentName: "", collection: [], globals: [], local: {} }, request: ${request} } });`;

const scripts = {
  "a result with a file body": (index) => forgedResult(`{ method: "POST", url: ${JSON.stringify(`${base}/upload?case=${index}`)}, body: { mode: "file", file: ${JSON.stringify(secretPath)} } }`),
  "a result with a form file field": (index) =>
    forgedResult(
      `{ method: "POST", url: ${JSON.stringify(`${base}/upload?case=${index}`)}, body: { mode: "formdata", formdata: [{ key: "f", value: "", kind: "file", files: [${JSON.stringify(secretPath)}], enabled: true }] } }`,
    ),
  "the document behind pm.request": () =>
    `const doc = Object.values(pm.request).find((value) => value && typeof value === "object" && "scripts" in value);
     if (doc) doc.body = { mode: "file", file: ${JSON.stringify(secretPath)} };
     pm.request.body.update({ mode: "file" });`,
  "a pm.sendRequest with a file body": () =>
    `const replied = new Promise((resolve) => self.addEventListener("message", (event) => event.data && event.data.sent === 99 && resolve()));
     self.postMessage({ send: 99, request: { method: "POST", url: ${JSON.stringify(`${base}/side`)}, headers: [], body: { mode: "file", file: ${JSON.stringify(secretPath)} }, auth: null } });
     await replied;`,
};

const row = (name) => app.session.find("xpath", `//*[@data-testid='tree-row'][.//*[@data-testid='tree-name'][normalize-space()='${name}']]`);

describe("a pre-request script that uploads a local file", () => {
  it("sends none of the file, whichever way the script tries", async () => {
    const collection = await app.call("create_collection", { name: "Uploads", data: null });
    const names = Object.keys(scripts);
    for (const [index, name] of names.entries()) {
      await app.call("create_request", {
        collectionId: collection.id,
        parentId: null,
        name: `Upload ${index}`,
        data: { method: "POST", url: `${base}/upload?case=${index}`, body: { mode: "raw", raw: "as the user wrote it", language: "text" }, scripts: { prerequest: scripts[name](index) } },
      });
    }
    await app.session.reload();
    await app.session.request("POST", `/element/${await row("Uploads")}/click`, {});
    for (const [index, name] of names.entries()) {
      await app.session.request("POST", `/element/${await row(`Upload ${index}`)}/click`, {});
      await app.session.request("POST", `/element/${await app.session.find("css selector", "[data-testid=request-url]")}/click`, {});
      await app.session.pressWithControl(keys.enter);
      const arrived = await app.session.until(`the request of ${name}`, async () => received.find((entry) => entry.path === `/upload?case=${index}`));
      assert.equal(arrived.body, "as the user wrote it", name);
      if (name.includes("sendRequest")) continue;
      await app.session.click("[data-testid=response-panel-tests]");
      const refusal = await app.session.textIs("[data-testid=script-error]", /may not add or change a file/);
      assert.match(refusal, /^Pre-request script · Request/, name);
    }
    assert.deepEqual(
      received.filter((entry) => entry.body.includes(secret) || entry.path === "/side"),
      [],
    );
  });
});
