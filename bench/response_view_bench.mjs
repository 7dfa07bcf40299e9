// Run by hand: xvfb-run -a -s "-screen 0 1360x860x24" node bench/response_view_bench.mjs build/larkspire
// Sends from a request tab in the real window to a server on 127.0.0.1 and reports,
// for a 20 MB JSON answer and a 40 MB binary one, the time from the core's answer
// (send_request resolving in the page) to the first drawn view of the body.
import { randomBytes } from "node:crypto";
import { mkdtempSync, rmSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { Driver } from "../e2e/webdriver.mjs";

const binary = resolve(process.argv[2] ?? "build/larkspire");
const runs = Number(process.env.RUNS ?? 5);
const dataDir = mkdtempSync(join(tmpdir(), "larkspire-response-bench-"));

function jsonOf(bytes) {
  const rows = [];
  for (let index = 0, size = 2; size < bytes; index += 1) {
    const row = JSON.stringify({ id: index, name: `row ${index}`, tags: ["a", "b", "c"], note: "x".repeat(80) });
    rows.push(row);
    size += row.length + 1;
  }
  return Buffer.from(`[${rows.join(",")}]`);
}

const bodies = {
  "/json": { type: "application/json", body: jsonOf(20 * 1024 * 1024) },
  "/binary": { type: "application/octet-stream", body: randomBytes(40 * 1024 * 1024) },
};

const server = createServer((request, response) => {
  const answer = bodies[new URL(request.url, "http://x").pathname];
  if (!answer) return response.writeHead(404).end();
  response.writeHead(200, { "Content-Type": answer.type, "Content-Length": answer.body.length });
  response.end(answer.body);
});
await new Promise((done) => server.listen(0, "127.0.0.1", done));
const base = `http://127.0.0.1:${server.address().port}`;

const driver = await Driver.start({ LARKSPIRE_DATA_DIR: dataDir });
const session = await driver.session(binary, ["--automation"]);
await session.element("[data-testid=app-root]", 30000);

// The answer's moment is taken where the send flow receives it; the view's when
// the first body row (or the binary note) is on screen, after the next frame.
await session.execute(`
  const api = window.larkspireCore;
  const send = api.sendRequest;
  api.sendRequest = async (...args) => {
    const meta = await send(...args);
    window.__bench = { answeredAt: performance.now(), drawnAt: null, execId: meta.execId };
    return meta;
  };
  new MutationObserver(() => {
    const bench = window.__bench;
    if (!bench || bench.drawnAt !== null || bench.waiting) return;
    if (!document.querySelector("[data-testid=code-view] .code-row, [data-testid=body-binary]")) return;
    bench.waiting = true;
    requestAnimationFrame(() => requestAnimationFrame(() => (bench.drawnAt = performance.now())));
  }).observe(document.body, { childList: true, subtree: true });
`);

async function timeOne(path) {
  await session.execute("window.__bench = null");
  const tabs = await session.execute("return document.querySelectorAll('[data-testid=tab]').length");
  await session.request("POST", `/element/${await session.element("[data-testid=tab-new]")}/click`, {});
  while ((await session.execute("return document.querySelectorAll('[data-testid=tab]').length")) !== tabs + 1) await sleep(20);
  const field = await session.element("[data-testid=request-url]");
  await session.request("POST", `/element/${field}/click`, {});
  await session.request("POST", `/element/${field}/value`, { text: base + path });
  await session.request("POST", "/actions", {
    actions: [{ type: "key", id: "keyboard", actions: [{ type: "keyDown", value: "\uE009" }, { type: "keyDown", value: "\uE007" }, { type: "keyUp", value: "\uE007" }, { type: "keyUp", value: "\uE009" }] }],
  });
  for (;;) {
    const bench = await session.execute("return window.__bench");
    if (bench?.drawnAt) return { total: bench.drawnAt - bench.answeredAt, execId: bench.execId };
    await sleep(20);
  }
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// The part of it spent fetching the body from the core alone, re-indented or as received.
const fetchTime = (execId, pretty) =>
  session.executeAsync(
    `const started = performance.now();
     await window.larkspireCore.responseBody(arguments[0], null, arguments[1]);
     done(performance.now() - started);`,
    [execId, pretty],
  );
try {
  for (const [path, label] of [["/json", "20 MB JSON (pretty)"], ["/binary", "40 MB binary"]]) {
    const times = [];
    let execId = null;
    for (let run = 0; run < runs; run += 1) {
      const timed = await timeOne(path);
      times.push(timed.total);
      execId = timed.execId;
    }
    console.log(`${label}: answer to first drawn view, median ${median(times).toFixed(0)} ms of ${runs} (${times.map((ms) => ms.toFixed(0)).join(", ")})`);
    if (path === "/json") {
      const pretty = [];
      const raw = [];
      for (let run = 0; run < runs; run += 1) {
        pretty.push(await fetchTime(execId, true));
        raw.push(await fetchTime(execId, false));
      }
      console.log(`  of which fetching the body from the core: re-indented ${median(pretty).toFixed(0)} ms, as received ${median(raw).toFixed(0)} ms (medians)`);
    }
  }
} finally {
  await session.close().catch(() => {});
  await driver.stop();
  server.close();
  rmSync(dataDir, { recursive: true, force: true });
}
