// The cost of one script run in the real window (WebKitGTK under Xvfb, driven by
// WebDriver): from starting the sandbox worker to holding its result, for an empty
// script and for one that requires lodash (loaded as its own chunk each run).
//
//   xvfb-run -a node bench/sandbox_run.mjs build/larkspire [runs]
import assert from "node:assert/strict";
import { mkdtempSync, readdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { Driver } from "../e2e/webdriver.mjs";

const binary = resolve(process.argv[2] ?? "build/larkspire");
const runs = Number(process.argv[3] ?? 50);
const dataDir = mkdtempSync(join(tmpdir(), "larkspire-bench-"));
const assets = join(dirname(fileURLToPath(import.meta.url)), "..", "web", "dist", "assets");
const [asset] = readdirSync(assets).filter((name) => /^worker-.*\.js$/.test(name));
assert.ok(asset, "the page has no sandbox worker: build it first");

const job = (code) => ({
  event: "prerequest",
  scripts: [{ source: "Request", code }],
  variables: { environment: [], environmentName: "Local", collection: [], globals: [], local: {} },
  request: { method: "GET", url: "http://127.0.0.1/" },
  response: null,
  info: { requestName: "A", requestId: "a", agent: false, inRun: false, iteration: 0, iterationCount: 1 },
  data: {},
  cookies: [],
});

const cases = [
  ["empty script", ""],
  ["require('lodash')", 'pm.environment.set("n", require("lodash").chunk([1, 2, 3], 2).length);'],
];

// Every run in the page: a new worker, the job, the result, the worker ended.
const measure = `
  const [asset, scriptJob, runs] = arguments;
  const times = [];
  for (let i = 0; i < runs; i++) {
    const started = performance.now();
    const result = await new Promise((resolve, reject) => {
      const worker = new Worker("/assets/" + asset, { type: "module" });
      worker.onmessage = (event) => {
        if (event.data.run || event.data.error) { worker.terminate(); resolve(event.data); }
      };
      worker.onerror = (event) => reject(new Error(event.message));
      worker.postMessage({ job: scriptJob });
    });
    times.push(performance.now() - started);
    if (!result.run || result.run.errors.length) throw new Error(JSON.stringify(result));
  }
  done(times);`;

const percentile = (sorted, p) => sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];

const driver = await Driver.start({ LARKSPIRE_DATA_DIR: dataDir });
try {
  const session = await driver.session(binary, ["--automation"]);
  await session.element("html.is-desktop [data-testid=app-root]");
  for (const [name, code] of cases) {
    const times = await session.executeAsync(measure, [asset, job(code), runs]);
    assert.ok(Array.isArray(times), JSON.stringify(times));
    const sorted = [...times].sort((a, b) => a - b);
    const line = [`median ${percentile(sorted, 50).toFixed(1)} ms`, `p90 ${percentile(sorted, 90).toFixed(1)} ms`, `first ${times[0].toFixed(1)} ms`];
    console.log(`${name.padEnd(20)} ${runs} runs: ${line.join(", ")}`);
  }
  await session.close();
} finally {
  await driver.stop();
  rmSync(dataDir, { recursive: true, force: true });
}
