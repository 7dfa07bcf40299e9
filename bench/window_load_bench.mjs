// The window under load, in the real program (built, under Xvfb, driven by WebDriver):
//  - "streams": a send's time with 1,000 server-sent-event streams open, beside the
//    same send with none open, in the same run (each stream gets an event a second);
//  - "mock": app_info's time (p50, p95, max) while wrk drives a mock server of the
//    window at 32 connections, beside app_info idle, and the web process's memory at
//    the start, at the end of the load and a minute after. The mock's call log
//    reaches the page through the bridge on a channel that counts its entries (the
//    mock tab's view is not open).
// Run: LARKSPIRE_BINARY=build/larkspire xvfb-run -a node bench/window_load_bench.mjs [streams|mock]
import { execFileSync, spawn } from "node:child_process";
import { mkdtempSync, readFileSync, readdirSync, rmSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { Driver } from "../e2e/webdriver.mjs";

const binary = process.env.LARKSPIRE_BINARY;
if (!binary) throw new Error("LARKSPIRE_BINARY names the executable");
const root = join(dirname(fileURLToPath(import.meta.url)), "..");
const which = process.argv.slice(2);
const runs = (name) => which.length === 0 || which.includes(name);

const sorted = (values) => [...values].sort((a, b) => a - b);
const at = (values, share) => sorted(values)[Math.min(values.length - 1, Math.floor(values.length * share))];
const ms = (value) => value.toFixed(2);
const line = (name, values) => `${name}: median ${ms(at(values, 0.5))} ms, p95 ${ms(at(values, 0.95))} ms, max ${ms(at(values, 1))} ms`;

// The web process of the program: the WebKitWebProcess whose parent is the program.
function webProcessRss() {
  const programs = new Set();
  const processes = [];
  for (const pid of readdirSync("/proc").filter((name) => /^\d+$/.test(name))) {
    try {
      const status = readFileSync(`/proc/${pid}/status`, "utf8");
      const name = /^Name:\s+(.*)$/m.exec(status)[1];
      const parent = /^PPid:\s+(\d+)$/m.exec(status)[1];
      const rss = Number((/^VmRSS:\s+(\d+)/m.exec(status) ?? [0, 0])[1]);
      if (name === "larkspire") programs.add(pid);
      processes.push({ pid, name, parent, rss });
    } catch {
      // gone meanwhile
    }
  }
  const web = processes.filter((p) => p.name.startsWith("WebKitWebProces") && programs.has(p.parent));
  return web.reduce((sum, p) => sum + p.rss, 0) / 1024;
}

// Timed core calls made from the page, one after another.
const timedCalls = `
  const [command, args, count] = arguments;
  const api = window.larkspireCore;
  const out = [];
  for (let i = 0; i < count; i++) {
    const began = performance.now();
    await api.invoke(command, typeof args === "function" ? args(i) : args);
    out.push(performance.now() - began);
  }
  done(out);
`;

const request = (url, execId) => ({ execId, method: "GET", url, headers: [], body: { kind: "none" }, options: {} });

async function streamsBench(session) {
  let open = 0;
  const ticking = new Set();
  const server = createServer((req, res) => {
    if (req.url === "/ok") return void res.writeHead(200, { "content-type": "text/plain" }).end("ok");
    res.writeHead(200, { "content-type": "text/event-stream", "cache-control": "no-cache" });
    res.write("data: first\n\n");
    open += 1;
    ticking.add(res);
    req.on("close", () => {
      open -= 1;
      ticking.delete(res);
    });
  });
  server.maxConnections = 5000;
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const base = `http://127.0.0.1:${server.address().port}`;
  const timer = setInterval(() => {
    for (const res of ticking) res.write(`data: ${Date.now()}\n\n`);
  }, 1000);
  const sends = 100;
  const send = (name) =>
    session.executeAsync(
      `const [base, count] = arguments; const api = window.larkspireCore; const out = [];
       for (let i = 0; i < count; i++) {
         const began = performance.now();
         await api.invoke("send_request", { request: { execId: "${name}-" + i, method: "GET", url: base + "/ok", headers: [], body: { kind: "none" }, options: {} }, history: null, onEvents: null });
         out.push(performance.now() - began);
       }
       done(out);`,
      [base, sends],
    );
  try {
    const idle = await send("idle");
    await session.executeAsync(
      `const [base, count] = arguments; const api = window.larkspireCore; window.benchEvents = 0;
       for (let i = 0; i < count; i++)
         api.invoke("send_request", { request: { execId: "stream-" + i, method: "GET", url: base + "/sse", headers: [], body: { kind: "none" }, options: { timeoutMs: 0 } }, history: null,
           onEvents: api.channel((events) => { window.benchEvents += events.length; }) }).catch(() => {});
       done(null);`,
      [base, 1000],
    );
    const began = Date.now();
    while (open < 1000 && Date.now() - began < 60000) await new Promise((resolve) => setTimeout(resolve, 100));
    const busy = await send("busy");
    console.log(`streams open: ${open}`);
    console.log(line("send, no stream open", idle));
    console.log(line("send, 1,000 streams open", busy));
    console.log(`ratio of medians ${(at(busy, 0.5) / at(idle, 0.5)).toFixed(2)}x, of p95 ${(at(busy, 0.95) / at(idle, 0.95)).toFixed(2)}x`);
    await session.executeAsync(
      `const api = window.larkspireCore; for (let i = 0; i < 1000; i++) await api.invoke("cancel_request", { execId: "stream-" + i }); done(null);`,
    );
  } finally {
    clearInterval(timer);
    server.closeAllConnections();
    server.close();
  }
}

async function mockBench(session, database) {
  const text = readFileSync(join(root, "tests/mock/cases/shop.postman_collection.json"), "utf8");
  await session.invoke("import_text", { text });
  const collectionId = JSON.parse(
    execFileSync("sqlite3", ["-json", `file:${database}?mode=ro`, "SELECT id FROM collections ORDER BY created_at DESC LIMIT 1"], { encoding: "utf8" }),
  )[0].id;
  const started = await session.executeAsync(
    `const [collectionId] = arguments; const api = window.larkspireCore; window.benchLog = { entries: 0, skipped: 0 };
     const answer = await api.invoke("mock_start", { collectionId, port: null, delay: 0, onEvent: api.channel((batch) => {
       window.benchLog.entries += batch.length; window.benchLog.skipped += batch.reduce((n, e) => n + (e.skipped ?? 0), 0); }) });
     done(answer.port);`,
    [collectionId],
  );
  const before = webProcessRss();
  const idle = await session.executeAsync(timedCalls, ["app_info", {}, 200]);
  const wrk = spawn("wrk", ["-t4", "-c32", "-d30s", `http://127.0.0.1:${started}/users/7`], { stdio: ["ignore", "pipe", "inherit"] });
  let wrkOut = "";
  wrk.stdout.on("data", (chunk) => (wrkOut += chunk));
  const ended = new Promise((resolve) => wrk.on("exit", resolve));
  const loaded = [];
  let running = true;
  ended.then(() => (running = false));
  while (running) loaded.push(...(await session.executeAsync(timedCalls, ["app_info", {}, 20])));
  const atEnd = webProcessRss();
  const requests = /Requests\/sec:\s+([\d.]+)/.exec(wrkOut)?.[1];
  await new Promise((resolve) => setTimeout(resolve, 60000));
  const after = webProcessRss();
  const log = await session.executeAsync(`done(window.benchLog);`);
  console.log(`wrk: ${requests} requests/s at 32 connections for 30 s; the page's channel got ${log.entries} entries and ${log.skipped} counted as left out`);
  console.log(line("app_info idle", idle));
  console.log(line(`app_info under wrk (${loaded.length} calls)`, loaded));
  console.log(`web process: ${ms(before)} MB at the start, ${ms(atEnd)} MB at the end of the load, ${ms(after)} MB a minute after (${ms(after - before)} MB over the start)`);
  await session.invoke("mock_stop", { collectionId });
}

const dataDir = mkdtempSync(join(tmpdir(), "larkspire-load-bench-"));
let driver;
let session;
try {
  driver = await Driver.start({ LARKSPIRE_DATA_DIR: dataDir });
  session = await driver.launch(binary);
  if (runs("streams")) await streamsBench(session);
  if (runs("mock")) await mockBench(session, join(dataDir, "larkspire.db"));
} finally {
  await session?.close().catch(() => {});
  await driver?.stop();
  rmSync(dataDir, { recursive: true, force: true });
}
