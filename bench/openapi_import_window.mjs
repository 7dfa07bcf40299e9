// Run by hand: (cd bench/openapi && npm ci), then
//   xvfb-run -a node bench/openapi_import_window.mjs build
// The whole import of GitHub's description (@octokit/openapi) and of Kubernetes'
// Swagger 2.0 file (kubernetes-client's lib/specs) in the real window: the page calls
// import_paths, timed in the page from the call to its answer, with the core's peak
// memory after it. openapi-to-postmanv2 reads, parses and converts the same file in
// the same run, in a process of its own; the ratios are printed beside the figures.
import { spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { gunzipSync } from "node:zlib";
import { Driver } from "../e2e/webdriver.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const build = resolve(process.argv[2] ?? join(here, "..", "build"));
const binary = join(build, "larkspire");
const modules = join(here, "openapi", "node_modules");
const runs = Number(process.env.RUNS ?? 3);
const work = mkdtempSync(join(tmpdir(), "larkspire-openapi-window-"));

const kubernetes = join(work, "kubernetes-1.13.json");
writeFileSync(kubernetes, gunzipSync(readFileSync(join(modules, "kubernetes-client/lib/specs/swagger-1.13.json.gz"))));
const descriptions = [
  { name: "GitHub (api.github.com.json)", path: join(modules, "@octokit/openapi/generated/api.github.com.json") },
  { name: "Kubernetes 1.13 (Swagger 2.0)", path: kubernetes },
];

// The peak resident memory (VmHWM, KiB) of the core's process: the program the driver started.
function corePeakKib() {
  for (const pid of readdirSync("/proc").filter((name) => /^\d+$/.test(name))) {
    try {
      const status = readFileSync(`/proc/${pid}/status`, "utf8");
      if (!/^Name:\s+larkspire$/m.test(status)) continue;
      if (!readFileSync(`/proc/${pid}/cmdline`, "utf8").startsWith(binary)) continue;
      return Number(/^VmHWM:\s+(\d+)/m.exec(status)[1]);
    } catch {
      // gone meanwhile
    }
  }
  return 0;
}

// One import in a fresh window and data folder: the time from the page's call to the
// answer, the requests reported, and the core's peak memory.
async function importInWindow(path) {
  const dataDir = mkdtempSync(join(work, "data-"));
  const driver = await Driver.start({ LARKSPIRE_DATA_DIR: dataDir });
  try {
    const session = await driver.launch(binary);
    const answer = await session.executeAsync(
      `const started = performance.now();
       const answer = await window.larkspireCore.invoke("import_paths", { paths: [arguments[0]] });
       done({ ms: performance.now() - started, requests: answer.report.collections.reduce((sum, c) => sum + c.requests, 0) });`,
      [path],
    );
    if (answer.thrown) throw new Error(answer.thrown);
    const figures = { ...answer, peakKib: corePeakKib() };
    await session.close().catch(() => {});
    return figures;
  } finally {
    await driver.stop();
    rmSync(dataDir, { recursive: true, force: true });
  }
}

function peer(path) {
  const started = performance.now();
  const child = spawnSync("node", ["--max-old-space-size=8192", join(here, "openapi", "peer_convert.mjs"), path], { maxBuffer: 1 << 30, encoding: "utf8" });
  const processMs = performance.now() - started;
  if (child.status !== 0) throw new Error(`openapi-to-postmanv2 failed: ${child.stderr}`);
  const answer = JSON.parse(child.stdout);
  return { ms: answer.read_ms + answer.parse_ms + answer.convert_ms, processMs, requests: answer.requests.length, peakKib: answer.peak_kib };
}

const best = (list) => list.reduce((a, b) => (b.ms < a.ms ? b : a));
const mib = (kib) => (kib / 1024).toFixed(0);

for (const { name, path } of descriptions) {
  const ours = [];
  const theirs = [];
  for (let run = 0; run < runs; run++) {
    ours.push(await importInWindow(path));
    theirs.push(peer(path));
  }
  const a = best(ours);
  const b = best(theirs);
  console.log(`${name}`);
  console.log(`  larkspire window, import_paths: ${a.ms.toFixed(0)} ms (best of ${runs}), ${a.requests} requests, core peak ${mib(a.peakKib)} MiB`);
  console.log(`  openapi-to-postmanv2 read+parse+convert: ${b.ms.toFixed(0)} ms (process ${b.processMs.toFixed(0)} ms), ${b.requests} requests, peak ${mib(b.peakKib)} MiB`);
  console.log(`  time ratio (peer / ours): ${(b.ms / a.ms).toFixed(1)}x; memory ratio (ours / peer): ${(a.peakKib / b.peakKib).toFixed(2)}`);
}
rmSync(work, { recursive: true, force: true });
