// WebSocket echo round trips of 64 B and 64 KiB text messages in the real window
// (the built program under Xvfb, driven by WebDriver): the page sends through the
// core and times until the echo's event reaches it. Beside it, in the same run and
// against the same Python echo server on 127.0.0.1, a plain Python websockets client.
// Two ways: back to back (the next send as soon as the echo is in), where the
// page's events come at most once in 50 ms, and spaced (a quiet 60 ms between
// round trips, not timed), where each echo is the first event after a quiet spell.
// Run: LARKSPIRE_BINARY=build/src/larkspire xvfb-run -a node bench/ws_window_bench.mjs
import { spawn, execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { Driver, freePort } from "../e2e/webdriver.mjs";

const binary = process.env.LARKSPIRE_BINARY;
if (!binary) throw new Error("LARKSPIRE_BINARY names the executable");
const root = join(dirname(fileURLToPath(import.meta.url)), "..");
const peer = join(root, "tests", "websocket", "ws_server.py");
const trips = Number(process.env.TRIPS ?? 200);
const gapMs = 60;
const sizes = [64, 65536];

const port = await freePort();
const server = spawn("/usr/bin/python3", [peer, String(port)], { stdio: "ignore" });
const url = `ws://127.0.0.1:${port}/echo`;

function waitForPort() {
  const script = `import socket,time\nfor _ in range(200):\n  try:\n    socket.create_connection(("127.0.0.1",${port})).close();break\n  except OSError: time.sleep(0.05)`;
  execFileSync("/usr/bin/python3", ["-c", script]);
}

// The plain client: one connection, sequential round trips, milliseconds each.
function pythonTrips(size, gap) {
  const script = `
import asyncio, json, time, websockets
async def main():
    async with websockets.connect(${JSON.stringify(url)}, max_size=None, compression=None) as ws:
        message = "x" * ${size}
        out = []
        for _ in range(${trips}):
            await asyncio.sleep(${gap / 1000})
            began = time.perf_counter()
            await ws.send(message)
            await ws.recv()
            out.append((time.perf_counter() - began) * 1000)
        print(json.dumps(out))
asyncio.run(main())`;
  return JSON.parse(execFileSync("/usr/bin/python3", ["-c", script], { encoding: "utf8" }));
}

// The window: the page opens a socket through the core and times each echo.
const windowTrips = `
  const [url, size, trips, gap] = arguments;
  const api = window.larkspireCore;
  const connId = "bench-" + size + "-" + gap;
  let wake = null;
  let echoes = 0;
  let connected = false;
  await api.wsConnect({ connId, url, headers: [], protocols: [], verifyTls: true, timeoutMs: 10000 }, (events) => {
    for (const event of events) {
      if (event.type === "connected") connected = true;
      if (event.type === "message" && !event.out) echoes += 1;
    }
    if (wake) wake();
  });
  const until = (test) => new Promise((resolve) => { const check = () => (test() ? resolve() : (wake = check)); check(); });
  await until(() => connected);
  const message = "x".repeat(size);
  const out = [];
  for (let i = 0; i < trips; i++) {
    if (gap) await new Promise((resolve) => setTimeout(resolve, gap));
    const began = performance.now();
    await api.wsSend(connId, { kind: "text", text: message });
    await until(() => echoes > i);
    out.push(performance.now() - began);
  }
  await api.wsClose(connId, 1000, null);
  done(out);
`;

// The bridge alone: the same send to a socket that is not open, answered by the core
// at once, so only the page's message to the core and its answer are timed.
const bridgeSends = `
  const [size, trips, gap] = arguments;
  const api = window.larkspireCore;
  const message = { kind: "text", text: "x".repeat(size) };
  const out = [];
  for (let i = 0; i < trips; i++) {
    if (gap) await new Promise((resolve) => setTimeout(resolve, gap));
    const began = performance.now();
    await api.invoke("ws_send", { connId: "bench-none", message }).catch(() => {});
    out.push(performance.now() - began);
  }
  done(out);
`;

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const mean = (values) => values.reduce((sum, value) => sum + value, 0) / values.length;
const p95 = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length * 0.95)];
const ms = (value) => value.toFixed(3);

const dataDir = mkdtempSync(join(tmpdir(), "larkspire-ws-bench-"));
let driver;
let session;
try {
  waitForPort();
  driver = await Driver.start({ LARKSPIRE_DATA_DIR: dataDir });
  session = await driver.launch(binary);
  for (const gap of [0, gapMs]) {
    for (const size of sizes) {
      const plain = pythonTrips(size, gap);
      const window = await session.executeAsync(windowTrips, [url, size, trips, gap]);
      if (!Array.isArray(window)) throw new Error(JSON.stringify(window));
      const bridge = await session.executeAsync(bridgeSends, [size, trips, gap]);
      const difference = median(window) - median(plain);
      // The page's clock counts whole milliseconds, so the means are given beside the medians.
      console.log(
        `${size} B echo, ${trips} round trips ${gap ? `spaced by ${gap} ms` : "back to back"}: ` +
          `window median ${ms(median(window))} ms (mean ${ms(mean(window))}, p95 ${ms(p95(window))}), ` +
          `python websockets median ${ms(median(plain))} ms (mean ${ms(mean(plain))}, p95 ${ms(p95(plain))}); ` +
          `difference of medians ${ms(difference)} ms, of means ${ms(mean(window) - mean(plain))} ms, ratio ${(median(window) / median(plain)).toFixed(2)}x; ` +
          `the bridge alone (a send to no socket) median ${ms(median(bridge))} ms, mean ${ms(mean(bridge))}`,
      );
    }
  }
} finally {
  await session?.close().catch(() => {});
  await driver?.stop();
  server.kill();
  rmSync(dataDir, { recursive: true, force: true });
}
