// The window under load, in the real program (built, under Xvfb, driven by WebDriver):
//  - "sse": a server-sent event's delay after a quiet spell, from the server's write
//    to the page's channel, beside a plain Python socket client on the same stream;
//  - "streams": a send's time with 1,000 server-sent-event streams open, beside the
//    same send with none open, in the same run (each stream gets an event a second);
//  - "mock": app_info's time (p50, p95, max) while wrk drives a mock server of the
//    window at 32 connections, beside app_info idle, and the web process's memory at
//    the start, at its peak, at the end of the load and a minute after, and the
//    page's frames meanwhile. The server is started from the collection's tab, so
//    its call log is drawn in the mock tab as a user sees it.
// Run: LARKSPIRE_BINARY=build/larkspire xvfb-run -a node bench/window_load_bench.mjs [sse|streams|mock]
import { spawn } from "node:child_process";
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

// The web process of this run's program: the WebKitWebProcess whose parent is the
// program the driver started (other windows on the machine are not counted).
function webProcessRss(driverPid) {
  const processes = [];
  for (const pid of readdirSync("/proc").filter((name) => /^\d+$/.test(name))) {
    try {
      const status = readFileSync(`/proc/${pid}/status`, "utf8");
      const name = /^Name:\s+(.*)$/m.exec(status)[1];
      const parent = /^PPid:\s+(\d+)$/m.exec(status)[1];
      const rss = Number((/^VmRSS:\s+(\d+)/m.exec(status) ?? [0, 0])[1]);
      processes.push({ pid, name, parent, rss });
    } catch {
      // gone meanwhile
    }
  }
  const programs = new Set(processes.filter((p) => p.name === "larkspire" && p.parent === String(driverPid)).map((p) => p.pid));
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

// The plain client: a Python socket reading the same stream, each event's delay
// from the server's clock mark in its data to its arrival, in milliseconds.
const plainSseClient = `
import json, socket, sys, time
port, count = int(sys.argv[1]), int(sys.argv[2])
s = socket.create_connection(("127.0.0.1", port))
s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
s.sendall(b"GET /sse HTTP/1.0\\r\\nAccept: text/event-stream\\r\\n\\r\\n")
buffer, out = b"", []
while len(out) < count:
    chunk = s.recv(65536)
    now = time.time() * 1000
    if not chunk:
        break
    buffer += chunk
    while b"\\n\\n" in buffer:
        event, buffer = buffer.split(b"\\n\\n", 1)
        for field in event.split(b"\\n"):
            if field.startswith(b"data: ") and field[6:] != b"first":
                out.append(now - float(field[6:]))
print(json.dumps(out))
`;

// An event after a quiet spell: a server writes one every 200 ms to the page's
// stream and to a plain client's, each carrying the wall-clock time it was written.
async function sseBench(session) {
  const count = Number(process.env.EVENTS ?? 100);
  const listeners = new Set();
  const server = createServer((req, res) => {
    res.writeHead(200, { "content-type": "text/event-stream", "cache-control": "no-cache" });
    res.socket.setNoDelay(true);
    res.write("data: first\n\n");
    listeners.add(res);
    req.on("close", () => listeners.delete(res));
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address();
  const wallClock = () => performance.timeOrigin + performance.now();
  try {
    await session.executeAsync(
      `const [url] = arguments; const api = window.larkspireCore; window.benchSse = [];
       api.invoke("send_request", { request: { execId: "sse-bench", method: "GET", url, headers: [], body: { kind: "none" }, options: { timeoutMs: 0 } }, history: null,
         onEvents: api.channel((events) => { const now = performance.timeOrigin + performance.now();
           for (const event of events) if (event.data !== "first") window.benchSse.push(now - Number(event.data)); }) }).catch(() => {});
       done(null);`,
      [`http://127.0.0.1:${port}/sse`],
    );
    const plain = spawn("/usr/bin/python3", ["-c", plainSseClient, String(port), String(count)], { stdio: ["ignore", "pipe", "inherit"] });
    let plainOut = "";
    plain.stdout.on("data", (chunk) => (plainOut += chunk));
    const plainDone = new Promise((resolve) => plain.on("exit", resolve));
    const began = Date.now();
    while (listeners.size < 2 && Date.now() - began < 20000) await new Promise((resolve) => setTimeout(resolve, 20));
    if (listeners.size < 2) throw new Error(`${listeners.size} of 2 streams opened`);
    for (let i = 0; i < count; i++) {
      await new Promise((resolve) => setTimeout(resolve, 200));
      const data = `data: ${wallClock().toFixed(3)}\n\n`;
      for (const res of listeners) res.write(data);
    }
    await plainDone;
    await session.until("every event in the page", () => session.execute(`return window.benchSse.length >= arguments[0]`, [count]));
    const windowDelays = await session.execute(`return window.benchSse`);
    const plainDelays = JSON.parse(plainOut);
    console.log(line(`SSE event after 200 ms quiet, window (${windowDelays.length} events)`, windowDelays));
    console.log(line(`SSE event after 200 ms quiet, python socket client (${plainDelays.length} events)`, plainDelays));
    console.log(
      `difference of medians ${ms(at(windowDelays, 0.5) - at(plainDelays, 0.5))} ms, ratio ${(at(windowDelays, 0.5) / at(plainDelays, 0.5)).toFixed(2)}x`,
    );
    await session.invoke("cancel_request", { execId: "sse-bench" });
  } finally {
    server.closeAllConnections();
    server.close();
  }
}

// The collection's row in the tree gets a mouse event.
const rowEvent = (session, name, type) =>
  session.execute(
    `const row = [...document.querySelectorAll("[data-testid=tree-row]")].find((r) => r.querySelector("[data-testid=tree-name]")?.textContent === arguments[0]);
     if (!row) return false;
     row.dispatchEvent(new MouseEvent(arguments[1], { bubbles: true, detail: arguments[1] === "dblclick" ? 2 : 1 }));
     return true;`,
    [name, type],
  );

// Frames as the page gets them: the longest gap between two and how many gaps passed 50 ms.
const frameWatch = `
  const watch = { last: performance.now(), longest: 0, over50: 0, frames: 0 };
  window.benchFrames = watch;
  const tick = (now) => {
    const gap = now - watch.last;
    watch.last = now;
    watch.frames += 1;
    watch.longest = Math.max(watch.longest, gap);
    if (gap > 50) watch.over50 += 1;
    if (!watch.stopped) requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
  done(null);
`;

async function mockBench(session, driverPid) {
  const text = readFileSync(join(root, "tests/mock/cases/shop.postman_collection.json"), "utf8");
  await session.invoke("import_text", { text });
  await session.reload();
  // The server is started from the collection's tab and its own tab shows the call log.
  await session.until("the collection's row", () => rowEvent(session, "Shop", "dblclick"));
  await session.click("[data-testid=place-panel-mock]");
  await session.click("[data-testid=mock-start-here]");
  const address = await session.textMatching("[data-testid=mock-address]", /^http:\/\/localhost:\d+$/);
  const port = Number(address.split(":").pop());
  await session.until("the mock tab's call log", () => session.execute(`return !!document.querySelector("[data-testid=mock-calls]")`));
  const before = webProcessRss(driverPid);
  const idle = await session.executeAsync(timedCalls, ["app_info", {}, 200]);
  await session.executeAsync(frameWatch);
  const wrk = spawn("wrk", ["-t4", "-c32", "-d30s", `http://127.0.0.1:${port}/users/7`], { stdio: ["ignore", "pipe", "inherit"] });
  let wrkOut = "";
  wrk.stdout.on("data", (chunk) => (wrkOut += chunk));
  const ended = new Promise((resolve) => wrk.on("exit", resolve));
  const loaded = [];
  let running = true;
  ended.then(() => (running = false));
  let peak = before;
  while (running) {
    loaded.push(...(await session.executeAsync(timedCalls, ["app_info", {}, 20])));
    peak = Math.max(peak, webProcessRss(driverPid));
  }
  const frames = await session.execute(`window.benchFrames.stopped = true; return window.benchFrames;`);
  const atEnd = webProcessRss(driverPid);
  const requests = /Requests\/sec:\s+([\d.]+)/.exec(wrkOut)?.[1];
  await new Promise((resolve) => setTimeout(resolve, 60000));
  const after = webProcessRss(driverPid);
  const shown = await session.execute(
    `return { calls: document.querySelector("[data-testid=mock-calls] .mock-calls-head span")?.textContent ?? null, rows: document.querySelectorAll("[data-testid=mock-call]").length };`,
  );
  console.log(`wrk: ${requests} requests/s at 32 connections for 30 s; the mock tab counts "${shown.calls}" and draws ${shown.rows} rows`);
  console.log(line("app_info idle", idle));
  console.log(line(`app_info under wrk (${loaded.length} calls)`, loaded));
  console.log(`frames under wrk: ${frames.frames}, longest gap ${ms(frames.longest)} ms, ${frames.over50} gaps over 50 ms`);
  console.log(
    `web process: ${ms(before)} MB at the start, ${ms(peak)} MB at most and ${ms(atEnd)} MB at the end of the load, ` +
      `${ms(after)} MB a minute after (${ms(after - before)} MB over the start)`,
  );
  await session.click("[data-testid=mock-stop]");
}

const dataDir = mkdtempSync(join(tmpdir(), "larkspire-load-bench-"));
let driver;
let session;
try {
  driver = await Driver.start({ LARKSPIRE_DATA_DIR: dataDir });
  session = await driver.launch(binary);
  if (runs("sse")) await sseBench(session);
  if (runs("streams")) await streamsBench(session);
  if (runs("mock")) await mockBench(session, driver.child.pid);
} finally {
  await session?.close().catch(() => {});
  await driver?.stop();
  rmSync(dataDir, { recursive: true, force: true });
}
