// `load_workspace` of 50 collections, 2,000 folders and 20,000 requests as the page
// sees it, through the real bridge of the real window (WebKitGTK under Xvfb, driven
// by WebDriver): the time from the call to the page holding the value, how long a
// quick `app_info` waits meanwhile, and the web process's resident memory across
// calls. A 5 MB `kv_get` answer is measured too.
//
//   xvfb-run -a node bench/bridge_workspace.mjs build/larkspire [calls]
import assert from "node:assert/strict";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { Driver } from "../e2e/webdriver.mjs";
import { fillWorkspace, programPid, webProcessResidentKb, workspaceItems } from "./workspace_fixture.mjs";

const binary = resolve(process.argv[2] ?? "build/larkspire");
const calls = Number(process.argv[3] ?? 10);
const dataDir = mkdtempSync(join(tmpdir(), "larkspire-bench-"));

// The page's root; an older page shows its first screen instead.
const page = "[data-testid=app-root], [data-testid=app-version]";

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const driver = await Driver.start({ LARKSPIRE_DATA_DIR: dataDir });
try {
  // The first start makes the database; the rows go in while no window holds it.
  let session = await driver.session(binary, ["--automation"]);
  await session.element(page);
  await session.close();
  fillWorkspace(dataDir);
  session = await driver.session(binary, ["--automation"]);
  await session.element(page);
  const pid = programPid(driver.child.pid, binary);

  const rounds = [];
  for (let i = 0; i < calls; i++) {
    const round = await session.executeAsync(
      `const core = window.larkspireCore;
       const started = performance.now();
       const loading = core.invoke("load_workspace").then((workspace) => ({ workspace, at: performance.now() }));
       const quick = core.invoke("app_info").then(() => performance.now());
       const [{ workspace, at }, quickAt] = await Promise.all([loading, quick]);
       done({ ms: at - started, quickMs: quickAt - started, items: workspace.items.length,
              collections: workspace.collections.length });`,
    );
    assert.equal(round.items, workspaceItems);
    round.webKb = webProcessResidentKb(pid);
    rounds.push(round);
  }
  // Where the time goes: the answer's text arriving, then JSON.parse in the page.
  const phases = await session.executeAsync(
    `const ipc = window.__LARKSPIRE_IPC__;
     const seen = [];
     for (let i = 0; i < 5; i++) {
       const started = performance.now();
       const text = await ipc.invoke("load_workspace", "{}");
       const arrived = performance.now();
       if (typeof text !== "string") { done([]); return; } // a bridge that answers values
       JSON.parse(text);
       seen.push({ arrive: arrived - started, parse: performance.now() - arrived, length: text.length });
     }
     done(seen);`,
  );
  const big = "x".repeat(5 * 1024 * 1024);
  const kv = await session.executeAsync(
    `const core = window.larkspireCore;
     await core.invoke("kv_set", { key: "bench", value: JSON.stringify(arguments[0]) });
     const times = [];
     for (let i = 0; i < 5; i++) {
       const started = performance.now();
       const text = await core.invoke("kv_get", { key: "bench" });
       times.push(performance.now() - started);
       if (text.length < 5 * 1024 * 1024) throw new Error("short answer");
     }
     done(times);`,
    [big],
  );
  await session.close();

  console.log(`load_workspace, ${rounds[0].collections} collections and ${rounds[0].items} items, ${calls} calls`);
  rounds.forEach((r, i) =>
    console.log(`  call ${i + 1}: ${r.ms.toFixed(1)} ms in the page, app_info meanwhile ${r.quickMs.toFixed(1)} ms, web process ${(r.webKb / 1024).toFixed(0)} MB`),
  );
  console.log(`  median ${median(rounds.map((r) => r.ms)).toFixed(1)} ms; first ${rounds[0].ms.toFixed(1)} ms`);
  console.log(`  web process after call 1: ${(rounds[0].webKb / 1024).toFixed(0)} MB, after call ${calls}: ${(rounds.at(-1).webKb / 1024).toFixed(0)} MB`);
  if (phases.length) console.log(
    `  the answer's text (${(phases[0].length / 1e6).toFixed(1)} M characters): arrives in median ${median(phases.map((p) => p.arrive)).toFixed(1)} ms, JSON.parse median ${median(phases.map((p) => p.parse)).toFixed(1)} ms`,
  );
  console.log(`kv_get of a 5 MiB text: median ${median(kv).toFixed(1)} ms (${kv.map((t) => t.toFixed(1)).join(", ")})`);
} finally {
  await driver.stop();
  rmSync(dataDir, { recursive: true, force: true });
}
