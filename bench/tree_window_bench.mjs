// Run by hand: xvfb-run -a -s "-screen 0 1360x860x24" node bench/tree_window_bench.mjs build/larkspire
// Opens the real window on a workspace of 50 collections and 20,000 requests,
// every collection and folder expanded, and reports the time from launch to the
// first drawn tree row, the workspace read through the bridge, the resident
// memory of the program and its web processes, and how long the frames take
// while the tree is scrolled, beside frames without scrolling and frames of the
// same scrolling over plain rows.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, readdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { Driver } from "../e2e/webdriver.mjs";

const binary = resolve(process.argv[2] ?? "build/larkspire");
const runs = Number(process.env.RUNS ?? 3);
const collections = 50;
const foldersPerCollection = 10;
const requestsPerFolder = 40;

const dataDir = mkdtempSync(join(tmpdir(), "larkspire-tree-bench-"));
const database = join(dataDir, "larkspire.db");

function sqlite(sql) {
  execFileSync("sqlite3", [database], { input: sql, stdio: ["pipe", "inherit", "inherit"] });
}

// 50 collections of 10 folders of 40 requests, written straight into the schema the program made.
function fillWorkspace() {
  sqlite(`
    BEGIN;
    WITH RECURSIVE n(c) AS (SELECT 0 UNION ALL SELECT c + 1 FROM n WHERE c < ${collections - 1})
    INSERT INTO collections (id, name, sort, data, created_at, updated_at)
      SELECT printf('c%02d', c), printf('Collection %02d', c), c, '{}', 0, 0 FROM n;
    WITH RECURSIVE c(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM c WHERE i < ${collections - 1}),
      f(j) AS (SELECT 0 UNION ALL SELECT j + 1 FROM f WHERE j < ${foldersPerCollection - 1})
    INSERT INTO items (id, collection_id, parent_id, kind, name, sort, data, created_at, updated_at)
      SELECT printf('f%02d-%02d', i, j), printf('c%02d', i), NULL, 'folder', printf('Folder %d', j), j, '{}', 0, 0 FROM c, f;
    WITH RECURSIVE c(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM c WHERE i < ${collections - 1}),
      f(j) AS (SELECT 0 UNION ALL SELECT j + 1 FROM f WHERE j < ${foldersPerCollection - 1}),
      r(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM r WHERE k < ${requestsPerFolder - 1})
    INSERT INTO items (id, collection_id, parent_id, kind, name, sort, method, url, data, created_at, updated_at)
      SELECT printf('r%02d-%02d-%02d', i, j, k), printf('c%02d', i), printf('f%02d-%02d', i, j), 'request',
             printf('Request %d of folder %d', k, j), k, 'GET', printf('https://api.example.test/%d/%d/%d', i, j, k),
             json_object('method', 'GET', 'url', printf('https://api.example.test/%d/%d/%d', i, j, k)), 0, 0
      FROM c, f, r;
    INSERT OR REPLACE INTO kv (key, value)
      SELECT 'ui', json_object('expanded', json_group_array(id), 'activeEnvId', NULL, 'section', 'collections')
      FROM (SELECT id FROM collections UNION ALL SELECT id FROM items WHERE kind = 'folder');
    COMMIT;`);
}

function childrenOf(pid) {
  const found = [];
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      const parent = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      if (parent === pid) found.push(Number(entry));
    } catch {
      // gone meanwhile
    }
  }
  return found;
}

function processInfo(pid) {
  const status = readFileSync(`/proc/${pid}/status`, "utf8");
  const name = /^Name:\s+(.*)$/m.exec(status)[1];
  const rssKb = Number(/^VmRSS:\s+(\d+)/m.exec(status)?.[1] ?? 0);
  return { pid, name, rssMb: rssKb / 1024 };
}

// The program and every process below it (the web and network processes).
function programTree(driverPid) {
  const program = childrenOf(driverPid)
    .map(processInfo)
    .find((info) => info.name.startsWith("larkspire"));
  if (!program) return [];
  const all = [program];
  for (let i = 0; i < all.length; i++) all.push(...childrenOf(all[i].pid).map(processInfo));
  return all;
}

async function firstRow(session) {
  for (;;) {
    const found = await session.execute(
      `const row = document.querySelector("[data-testid=tree-row]");
       return row ? { now: performance.now(), rows: document.querySelectorAll("[data-testid=tree-row]").length } : null;`,
    );
    if (found) return found;
    await sleep(10);
  }
}

// Scrolls the tree by `stepPx` pixels a frame (a whole screen when null), to the
// end or for `limit` frames, and times the frames.
const scrollScript = `
  const done = arguments[arguments.length - 1];
  const [stepPx, limit] = arguments;
  const tree = document.querySelector("[data-testid=tree]");
  tree.scrollTop = 0;
  const frames = [];
  let last = performance.now();
  const step = () => {
    const now = performance.now();
    frames.push(now - last);
    last = now;
    if (tree.scrollTop + tree.clientHeight >= tree.scrollHeight - 1 || frames.length > limit) {
      frames.sort((a, b) => a - b);
      done({ frames: frames.length, height: tree.scrollHeight, p50: frames[frames.length >> 1],
             p95: frames[Math.floor(frames.length * 0.95)], max: frames[frames.length - 1] });
      return;
    }
    tree.scrollTop += stepPx ?? tree.clientHeight;
    requestAnimationFrame(step);
  };
  requestAnimationFrame(step);`;

// The same wheel-sized scrolling over 60 plain rows placed by hand, without
// the page's code: what this window's painting costs on its own.
const plainScrollScript = `
  const done = arguments[arguments.length - 1];
  const box = document.createElement("div");
  box.style.cssText = "position:fixed;left:44px;top:40px;width:245px;height:790px;overflow:auto;contain:strict;z-index:999;background:#fff";
  const inner = document.createElement("div");
  inner.style.cssText = "position:relative;height:575400px";
  box.appendChild(inner);
  document.body.appendChild(box);
  const rows = [];
  for (let i = 0; i < 60; i++) {
    const row = document.createElement("div");
    row.style.cssText = "position:absolute;left:0;right:0;height:28px";
    inner.appendChild(row);
    rows.push(row);
  }
  const place = () => {
    const first = Math.floor(box.scrollTop / 28) - 16;
    rows.forEach((row, k) => {
      row.style.transform = "translateY(" + (first + k) * 28 + "px)";
      row.textContent = "GET Request " + (first + k);
    });
  };
  box.addEventListener("scroll", place);
  place();
  const frames = [];
  let last = performance.now();
  const step = () => {
    const now = performance.now();
    frames.push(now - last);
    last = now;
    if (frames.length > 600) {
      box.remove();
      frames.sort((a, b) => a - b);
      done({ frames: frames.length, p50: frames[frames.length >> 1], p95: frames[Math.floor(frames.length * 0.95)], max: frames[frames.length - 1] });
      return;
    }
    box.scrollTop += 84;
    requestAnimationFrame(step);
  };
  requestAnimationFrame(step);`;

const median = (values) => [...values].sort((a, b) => a - b)[values.length >> 1];

const driver = await Driver.start({ LARKSPIRE_DATA_DIR: dataDir });
try {
  // A first start makes the database and its schema; on the empty workspace it
  // is also the baseline of a start without the tree.
  const setupStarted = performance.now();
  const setup = await driver.session(binary, ["--automation"]);
  await setup.element("[data-testid=tree-empty]", 60000);
  const emptyStart = performance.now() - setupStarted;
  await setup.close();
  fillWorkspace();

  const results = [];
  for (let run = 0; run < runs; run++) {
    const started = performance.now();
    const session = await driver.session(binary, ["--automation"]);
    const row = await firstRow(session);
    const toTree = performance.now() - started;
    await sleep(1500);
    await session.request("POST", "/timeouts", { script: 600000 });
    const processes = programTree(driver.child.pid);
    const scroll = await session.request("POST", "/execute/async", { script: scrollScript, args: [null, 1e9] });
    // The workspace read alone, through the bridge, as the page makes it at start.
    const read = await session.request("POST", "/execute/async", {
      script: `const done = arguments[arguments.length - 1];
        const started = performance.now();
        window.larkspireCore.invoke("load_workspace", {}).then((w) => done({ ms: performance.now() - started, items: w.items.length }));`,
      args: [],
    });
    // Frames with nothing scrolled: what the window gives at all.
    const idle = await session.request("POST", "/execute/async", { script: scrollScript, args: [0, 300] });
    // Three rows a frame, as a wheel scrolls.
    const wheel = await session.request("POST", "/execute/async", { script: scrollScript, args: [3 * 28, 600] });
    const plain = await session.request("POST", "/execute/async", { script: plainScrollScript, args: [] });
    results.push({ toTree, pageToTree: row.now, rowsDrawn: row.rows, processes, scroll, wheel, idle, read, plain });
    await session.close();
  }

  const total = (r) => r.processes.reduce((sum, p) => sum + p.rssMb, 0);
  console.log(`empty workspace: launch to the drawn sidebar ${emptyStart.toFixed(0)} ms (element lookups poll every 100 ms)`);
  console.log(`workspace: ${collections} collections, ${collections * foldersPerCollection} folders, ${collections * foldersPerCollection * requestsPerFolder} requests, all expanded`);
  for (const [i, r] of results.entries()) {
    console.log(
      `run ${i + 1}: launch to first tree row ${r.toTree.toFixed(0)} ms (page clock ${r.pageToTree.toFixed(0)} ms, ${r.rowsDrawn} rows drawn); ` +
        `load_workspace of ${r.read.items} items ${r.read.ms.toFixed(0)} ms; ` +
        `resident ${total(r).toFixed(1)} MB (${r.processes.map((p) => `${p.name} ${p.rssMb.toFixed(1)}`).join(", ")}); ` +
        `a screen a frame, ${r.scroll.frames} frames over ${r.scroll.height} px: p50 ${r.scroll.p50.toFixed(1)} ms, p95 ${r.scroll.p95.toFixed(1)} ms, max ${r.scroll.max.toFixed(1)} ms; ` +
        `three rows a frame, ${r.wheel.frames} frames: p50 ${r.wheel.p50.toFixed(1)} ms, p95 ${r.wheel.p95.toFixed(1)} ms, max ${r.wheel.max.toFixed(1)} ms; ` +
        `not scrolling, ${r.idle.frames} frames: p50 ${r.idle.p50.toFixed(1)} ms, p95 ${r.idle.p95.toFixed(1)} ms, max ${r.idle.max.toFixed(1)} ms; ` +
        `plain rows, three a frame: p50 ${r.plain.p50.toFixed(1)} ms, p95 ${r.plain.p95.toFixed(1)} ms, max ${r.plain.max.toFixed(1)} ms`,
    );
  }
  console.log(
    `median: launch to first tree row ${median(results.map((r) => r.toTree)).toFixed(0)} ms, resident ${median(results.map(total)).toFixed(1)} MB`,
  );
} finally {
  await driver.stop();
  rmSync(dataDir, { recursive: true, force: true });
}
