// The script sandbox's worker in the real window, under the policy the shell
// serves it with: scripts evaluate and load their modules, and every other way
// out of the worker fails.
import assert from "node:assert/strict";
import { mkdtempSync, readdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, describe, it } from "node:test";
import { Driver } from "./webdriver.mjs";
import { serveOnLoopback, stopServer } from "./loopback.mjs";

const binary = process.env.LARKSPIRE_BINARY;
const dataDir = mkdtempSync(join(tmpdir(), "larkspire-sandbox-"));
const assets = join(dirname(fileURLToPath(import.meta.url)), "..", "web", "dist", "assets");
let driver;
let session;
let server;
let hits = 0;
let base;

before(async () => {
  ({ server, base } = await serveOnLoopback((request, response) => {
    hits += 1;
    response.writeHead(200, { "Content-Type": "text/javascript", "Access-Control-Allow-Origin": "*" });
    response.end("self.reached = true;");
  }));
  driver = await Driver.start({ LARKSPIRE_DATA_DIR: dataDir });
  session = await driver.session(binary, ["--automation"]);
  await session.element("html.is-desktop [data-testid=app-root]");
});

after(async () => {
  await session?.close().catch(() => {});
  await driver?.stop();
  stopServer(server);
  rmSync(dataDir, { recursive: true, force: true });
});

const escapes = `
const outcomes = {};
const attempt = async (name, reach) => {
  try {
    await reach();
    outcomes[name] = "reached";
  } catch (error) {
    outcomes[name] = "failed";
  }
};
await attempt("fetch", () => fetch(base + "/fetch"));
await attempt("self.fetch", () => self.fetch(base + "/fetch"));
await attempt("prototype fetch", () => Object.getPrototypeOf(self).fetch.call(self, base + "/fetch"));
await attempt("XMLHttpRequest", () => { const request = new XMLHttpRequest(); request.open("GET", base + "/xhr"); request.send(); });
await attempt("WebSocket", () => new WebSocket(base.replace("http", "ws") + "/ws"));
await attempt("EventSource", () => new EventSource(base + "/sse"));
await attempt("importScripts", () => importScripts(base + "/classic.js"));
await attempt("import()", () => import(base + "/module.js"));
await attempt("import() of data", () => import("data:text/javascript,self.reached=true"));
await attempt("caches", () => caches.open("kept"));
await attempt("indexedDB", () => indexedDB.open("kept"));
await attempt("Worker", () => new Worker(base + "/worker.js"));
await attempt("BroadcastChannel", () => new BroadcastChannel("out"));
pm.environment.set("outcomes", outcomes);
pm.environment.set("reached", self.reached === true);
pm.environment.set("eval", eval("6 * 7"));
pm.environment.set("lodash", require("lodash").chunk([1, 2, 3], 2).length);
pm.environment.set("xml", xml2Json("<a><b>t</b></a>").a.b);
pm.visualizer.set("<b>{{name}}</b>", { name: "ada" });
`;

function job(code) {
  return {
    event: "prerequest",
    scripts: [{ source: "Request", code: `const base = ${JSON.stringify(base)};\n${code}` }],
    variables: { environment: [], environmentName: "Local", collection: [], globals: [], local: {} },
    request: { method: "GET", url: `${base}/a` },
    response: null,
    info: { requestName: "A", requestId: "a", agent: false, inRun: false, iteration: 0, iterationCount: 1 },
    data: {},
    cookies: [],
  };
}

// Starts the built worker asset in the page and answers its result.
async function runInWorker(scriptJob) {
  const [asset] = readdirSync(assets).filter((name) => /^worker-.*\.js$/.test(name));
  assert.ok(asset, `no sandbox worker among ${readdirSync(assets)}`);
  return session.executeAsync(
    `const worker = new Worker("/assets/" + arguments[0], { type: "module" });
     worker.onmessage = (event) => {
       if (event.data.run || event.data.error) { worker.terminate(); done(event.data); }
     };
     worker.onerror = (event) => done({ error: "worker error: " + event.message });
     worker.postMessage({ job: arguments[1] });`,
    [asset, scriptJob],
  );
}

describe("the script sandbox in the real window", () => {
  it("runs scripts with eval and their modules, and every other way out fails", async () => {
    const answer = await runInWorker(job(escapes));
    assert.equal(answer.error, undefined);
    assert.deepEqual(answer.run.errors, []);
    const values = Object.fromEntries(answer.run.variables.environment.map((row) => [row.key, row.value]));
    const outcomes = JSON.parse(values.outcomes);
    assert.deepEqual(Object.entries(outcomes).filter(([, outcome]) => outcome !== "failed"), []);
    assert.equal(Object.keys(outcomes).length, 13);
    assert.equal(values.reached, "false");
    assert.equal(values.eval, "42");
    assert.equal(values.lodash, "2");
    assert.equal(values.xml, "t");
    assert.equal(answer.run.visualization.html, "<b>ada</b>");
    assert.equal(hits, 0);
  });

  it("refuses a request's scripts the vault and another domain's cookies without the collection's grant", async () => {
    const click = (selector) => session.execute("document.querySelector(arguments[0]).click();", [selector]);
    const typeInto = async (selector, text) => session.request("POST", `/element/${await session.element(selector)}/value`, { text });
    // The window starts with no tab: the new one brings the URL field.
    await click("[data-testid=tab-new]");
    await typeInto("[data-testid=request-url]", `${base}/plain`);
    await click("[data-testid=panel-scripts]");
    await typeInto(
      "[data-testid=script-prerequest]",
      'const outcome = (promise) => promise.then((value) => "read " + value, (error) => error.message);\n' +
        'console.log("vault: " + await outcome(pm.vault.get("token")));\n' +
        'console.log("jar: " + await outcome(pm.cookies.jar().get("http://other.test/", "sid")));',
    );
    await click("[data-testid=request-send]");
    await session.element("[data-testid=response-status]");
    await click("[data-testid=console-button]");
    const list = "[data-testid=console-list]";
    await session.textMatching(list, /vault: This collection's scripts may not use the vault: allow it in the collection's settings\./);
    await session.textMatching(list, /jar: This collection's scripts may not use the cookies of other\.test: add the domain in the collection's settings\./);
  });

  it("keeps eval out of the page itself: the worker's policy is its own", async () => {
    const outcome = await session.executeAsync(
      `try { done(String(new Function("return 1")())); } catch (error) { done("refused"); }`,
    );
    assert.equal(outcome, "refused");
  });
});
