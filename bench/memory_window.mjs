// Memory over a working day in the real window (WebKitGTK under Xvfb, driven by
// WebDriver) on the 20k-request workspace: the core's resident memory over 20
// `load_workspace` calls, the web process's over 1,000 tab open/close cycles
// (new tabs and stored requests opened from the tree, each closed by its close
// button), and the three processes' total afterwards and after a quiet half
// minute. Read from /proc; each figure is printed beside its target.
//
//   xvfb-run -a -s "-screen 0 1360x860x24" node bench/memory_window.mjs build/larkspire [cycles]
import assert from "node:assert/strict";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { Driver } from "../e2e/webdriver.mjs";
import { fillWorkspace, programPid, programTree, residentOf, webProcessResidentKb, workspaceItems } from "./workspace_fixture.mjs";

const binary = resolve(process.argv[2] ?? "build/larkspire");
const cycles = Number(process.argv[3] ?? 1000);
const loads = 20;
const dataDir = mkdtempSync(join(tmpdir(), "larkspire-memory-bench-"));
const mb = (kb) => (kb / 1024).toFixed(1);

// The first collection and its first folder start expanded, so requests show in the tree.
const expanded = `INSERT OR REPLACE INTO kv (key, value) VALUES ('ui',
  json_object('expanded', json_array('c-000', 'f-00000'), 'activeEnvId', NULL, 'section', 'collections'));`;

// `count` cycles in the page: a tab opened (a new one, or a stored request from
// the tree), waited for until its address field shows, then closed by its button.
const cycleScript = `
  const [count, start] = arguments;
  const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
  const waitFor = async (what, condition) => {
    for (let i = 0; i < 3000; i++) {
      if (condition()) return;
      await frame();
    }
    throw new Error("no " + what);
  };
  const tabCount = () => document.querySelectorAll("[data-testid=tab]").length;
  const storedRows = () => [...document.querySelectorAll("[data-testid=tree-row][data-type=request]")];
  for (let i = start; i < start + count; i++) {
    const before = tabCount();
    const stored = i % 2 === 1;
    if (stored) {
      const rows = storedRows();
      rows[(i >> 1) % rows.length].click();
    } else {
      document.querySelector("[data-testid=tab-new]").click();
    }
    await waitFor("opened tab", () => {
      const url = document.querySelector("[data-testid=tab-body] [data-testid=request-url]");
      return tabCount() > before && url && (!stored || (url.value ?? url.textContent).includes("orders"));
    });
    document.querySelector("[data-testid=tab][aria-selected=true] [data-testid=tab-close]").click();
    await waitFor("closed tab", () => tabCount() === before);
  }
  done({ left: tabCount() });`;

const driver = await Driver.start({ LARKSPIRE_DATA_DIR: dataDir });
try {
  let session = await driver.session(binary, ["--automation"]);
  await session.element("[data-testid=app-root]", 60000);
  await session.close();
  fillWorkspace(dataDir, expanded);

  session = await driver.session(binary, ["--automation"]);
  await session.element("[data-testid=tree-row]", 60000);
  await session.request("POST", "/timeouts", { script: 3600000 });
  const pid = programPid(driver.child.pid, binary);
  const started = programTree(pid);

  // The core over repeated workspace reads, as the page makes them.
  const core = [residentOf(pid).kb];
  for (let i = 0; i < loads; i++) {
    const items = await session.executeAsync(`done((await window.larkspireCore.invoke("load_workspace")).items.length);`);
    assert.equal(items, workspaceItems);
    core.push(residentOf(pid).kb);
  }

  // The web process over tab cycles, read after each hundred.
  const web = [{ cycles: 0, kb: webProcessResidentKb(pid) }];
  for (let done = 0; done < cycles; done += 100) {
    const round = await session.executeAsync(cycleScript, [Math.min(100, cycles - done), done]);
    if (round.thrown) throw new Error(round.thrown);
    web.push({ cycles: Math.min(done + 100, cycles), kb: webProcessResidentKb(pid) });
  }
  const ended = programTree(pid);
  await new Promise((resolve) => setTimeout(resolve, 30_000));
  const rested = programTree(pid);
  await session.close();

  const line = (tree) => tree.map((p) => `${p.name} ${mb(p.kb)}`).join(", ");
  const total = (tree) => tree.reduce((sum, p) => sum + p.kb, 0);
  console.log(`workspace: ${workspaceItems} items; after start: ${mb(total(started))} MiB (${line(started)})`);
  console.log(`core over ${loads} load_workspace calls: ${core.map(mb).join(" → ")} MiB`);
  console.log(`  first call ${mb(core[1])} MiB, last ${mb(core.at(-1))} MiB, climb after the first ${mb(core.at(-1) - core[1])} MiB`);
  if (cycles > 0) console.log(`web process over ${cycles} tab cycles: ${web.map((w) => `${w.cycles}: ${mb(w.kb)}`).join(", ")} MiB`);
  const afterHundred = web.find((w) => w.cycles === 100) ?? web.at(-1);
  if (cycles > 0) console.log(`  after the first 100 ${mb(afterHundred.kb)} MiB, at the end ${mb(web.at(-1).kb)} MiB, growth ${mb(web.at(-1).kb - afterHundred.kb)} MiB (target: within 20 MB)`);
  const webRested = rested.filter((p) => p.name.startsWith("WebKitWebProces")).reduce((sum, p) => sum + p.kb, 0);
  if (cycles > 0) console.log(`  after a quiet 30 s ${mb(webRested)} MiB, ${mb(webRested - afterHundred.kb)} MiB over the first 100`);
  console.log(`after this work, the three processes: ${mb(total(ended))} MiB (${line(ended)}) (target: under 700 MiB, ${(total(ended) / 1024 / 700).toFixed(2)}× of it)`);
  console.log(`after a quiet 30 s: ${mb(total(rested))} MiB (${line(rested)})`);
} finally {
  await driver.stop();
  rmSync(dataDir, { recursive: true, force: true });
}
