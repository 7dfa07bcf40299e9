// The collection runner in the real window (WebKitGTK under Xvfb, driven by
// WebDriver, the built program with its core) beside newman, in one run, against
// one loopback server: 50 requests for 20 iterations, each request with two
// pm.test and one pm.environment.set (half of the second tests fail), and the same
// collection without scripts. Prints each round's wall times, the pass and fail
// counts of both, the ratios and the cost of one script run over the plain run.
//
//   xvfb-run -a -s "-screen 0 1360x860x24" node bench/runner_window.mjs build/larkspire [rounds]
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { promisify } from "node:util";
import { Driver } from "../e2e/webdriver.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const binary = resolve(process.argv[2] ?? "build/larkspire");
const rounds = Number(process.argv[3] ?? 3);
const requests = 50;
const iterations = 20;
const newman = join(here, "..", "tests", "node_modules", "newman", "bin", "newman.js");
const test = [
  'pm.test("status is 200", () => pm.response.to.have.status(200));',
  'pm.test("n is below 25", () => pm.expect(pm.response.json().n).to.be.below(25));',
  'pm.environment.set("last", pm.response.json().n);',
];

const server = createServer((request, response) => {
  response.setHeader("Content-Type", "application/json");
  response.end(JSON.stringify({ n: Number(request.url.split("/").at(-1)), ok: true }));
});
await new Promise((done) => server.listen(0, "127.0.0.1", done));
const base = `http://127.0.0.1:${server.address().port}`;
const work = mkdtempSync(join(tmpdir(), "larkspire-runner-bench-"));
const dataDir = join(work, "data");

const items = (scripted) => Array.from({ length: requests }, (_, n) => ({ n, name: `Item ${n}`, url: `{{base}}/item/${n}`, scripted }));

// newman on the same collection and environment: its wall time, its own run time and its counts.
async function peer(scripted) {
  const collection = {
    info: { name: scripted ? "Scripted" : "Plain", schema: "https://schema.getpostman.com/json/collection/v2.1.0/collection.json" },
    item: items(scripted).map((item) => ({
      name: item.name,
      request: { method: "GET", url: item.url },
      ...(scripted ? { event: [{ listen: "test", script: { type: "text/javascript", exec: test } }] } : {}),
    })),
  };
  writeFileSync(join(work, "c.json"), JSON.stringify(collection));
  writeFileSync(join(work, "e.json"), JSON.stringify({ name: "Bench", values: [{ key: "base", value: base, enabled: true }] }));
  const started = performance.now();
  // newman ends with status 1 when a test failed, as half of them do here.
  await promisify(execFile)(process.execPath, [newman, "run", join(work, "c.json"), "-e", join(work, "e.json"), "-n", String(iterations), "-r", "json", "--reporter-json-export", join(work, "r.json")], { maxBuffer: 1 << 26 }).catch((error) => {
    if (error.code !== 1) throw error;
  });
  const ms = performance.now() - started;
  const { run } = JSON.parse(readFileSync(join(work, "r.json"), "utf8"));
  const { assertions, requests: sent } = run.stats;
  return { ms, own: run.timings.completed - run.timings.started, sent: sent.total, passed: assertions.total - assertions.failed, failed: assertions.failed };
}

// One run of the runner tab that shows, from its Run button to "Done", timed in the page.
const measure = `
  const tab = document.querySelector("[data-testid=runner-tab]");
  const input = tab.querySelector("[data-testid=run-iterations]");
  Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(input, String(arguments[0]));
  input.dispatchEvent(new Event("input", { bubbles: true }));
  await new Promise((resolve) => requestAnimationFrame(resolve));
  const status = () => tab.querySelector("[data-testid=run-status]")?.textContent ?? "";
  const started = performance.now();
  tab.querySelector("[data-testid=run-start]").click();
  let running = false;
  for (;;) {
    await new Promise((resolve) => setTimeout(resolve, 2));
    if (status() !== "Done") running = true;
    else if (running) break;
  }
  done({ ms: performance.now() - started, counts: tab.querySelector("[data-testid=run-counts]")?.textContent ?? "" });`;

const count = (text, pattern) => Number((text.match(pattern)?.[1] ?? "0").replace(/[^\d]/g, ""));

async function openRunner(session, name) {
  const row = await session.find("xpath", `//*[@data-testid='tree-row'][.//*[@data-testid='tree-name'][normalize-space()='${name}']]`);
  const origin = { "element-6066-11e4-a52e-4f735466cecf": row };
  await session.request("POST", "/actions", {
    actions: [{ type: "pointer", id: "mouse", parameters: { pointerType: "mouse" }, actions: [{ type: "pointerMove", origin, x: 0, y: 0 }, { type: "pointerDown", button: 2 }, { type: "pointerUp", button: 2 }] }],
  });
  const item = await session.find("xpath", "//*[@role='menuitem'][normalize-space()='Run…']");
  await session.request("POST", `/element/${item}/click`, {});
  await session.element("[data-testid=runner-tab] [data-testid=run-start]");
}

async function ours(session, name) {
  await openRunner(session, name);
  const { ms, counts, thrown } = await session.executeAsync(measure, [iterations]);
  assert.equal(thrown, undefined, thrown);
  return { ms, sent: count(counts, /([\d,]+) requests? sent/), passed: count(counts, /([\d,]+) tests? passed/), failed: count(counts, /([\d,]+) tests? failed/) };
}

const driver = await Driver.start({ LARKSPIRE_DATA_DIR: dataDir });
try {
  const session = await driver.session(binary, ["--automation"]);
  await session.element("html.is-desktop [data-testid=app-root]");
  // A run takes longer than WebDriver's default 30 s for a script.
  await session.request("POST", "/timeouts", { script: 600_000 });
  const environment = await session.invoke("create_environment", { name: "Bench", variables: [{ key: "base", value: base, enabled: true }] });
  for (const scripted of [true, false]) {
    const collection = await session.invoke("create_collection", { name: scripted ? "Scripted" : "Plain", data: null });
    for (const item of items(scripted)) {
      await session.invoke("create_request", {
        collectionId: collection.id,
        parentId: null,
        name: item.name,
        data: { method: "GET", url: item.url, ...(scripted ? { scripts: { prerequest: "", test: test.join("\n") } } : {}) },
      });
    }
  }
  await session.invoke("kv_set", { key: "ui", value: JSON.stringify({ expanded: [], activeEnvId: environment.id, section: "collections" }) });
  await session.reload();
  const figures = { ours: { scripted: [], plain: [] }, newman: { scripted: [], plain: [] } };
  for (let round = 1; round <= rounds; round++) {
    for (const scripted of [true, false]) {
      const kind = scripted ? "scripted" : "plain";
      const a = await ours(session, scripted ? "Scripted" : "Plain");
      const b = await peer(scripted);
      figures.ours[kind].push(a);
      figures.newman[kind].push(b);
      console.log(
        `round ${round} ${kind.padEnd(8)} Larkspire ${a.ms.toFixed(0)} ms (${a.sent} sent, ${a.passed} passed, ${a.failed} failed)` +
          ` | newman ${b.ms.toFixed(0)} ms wall, ${b.own} ms its own run (${b.sent} sent, ${b.passed} passed, ${b.failed} failed)` +
          ` | newman/Larkspire ${(b.ms / a.ms).toFixed(2)}×`,
      );
      assert.deepEqual([a.sent, a.passed, a.failed], [b.sent, b.passed, b.failed], "the same counts");
    }
  }
  const median = (list) => [...list].sort((x, y) => x - y)[Math.floor(list.length / 2)];
  const m = (who, kind) => median(figures[who][kind].map((entry) => entry.ms));
  const scriptRuns = requests * iterations;
  console.log(`median with scripts: Larkspire ${m("ours", "scripted").toFixed(0)} ms, newman ${m("newman", "scripted").toFixed(0)} ms: Larkspire ${(m("newman", "scripted") / m("ours", "scripted")).toFixed(2)}× faster`);
  console.log(`median without scripts: Larkspire ${m("ours", "plain").toFixed(0)} ms, newman ${m("newman", "plain").toFixed(0)} ms: Larkspire ${(m("newman", "plain") / m("ours", "plain")).toFixed(2)}× faster`);
  console.log(`one script run over the plain run, Larkspire: ${((m("ours", "scripted") - m("ours", "plain")) / scriptRuns).toFixed(2)} ms (newman ${((m("newman", "scripted") - m("newman", "plain")) / scriptRuns).toFixed(2)} ms)`);
  await session.close();
} finally {
  await driver.stop();
  server.close();
  rmSync(work, { recursive: true, force: true });
}
