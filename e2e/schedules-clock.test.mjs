// A schedule after the wall clock was set back an hour (libfaketime under the
// program only): its last run, stamped "in the future", does not hold it, and it
// runs within its minute instead of an hour later.
import assert from "node:assert/strict";
import { chmodSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, it } from "node:test";
import { Driver, until } from "./webdriver.mjs";
import { serveOnLoopback, stopServer } from "./loopback.mjs";

const binary = process.env.LARKSPIRE_BINARY;
const libfaketime = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1";
const scratch = mkdtempSync(join(tmpdir(), "larkspire-clock-"));
const dataDir = join(scratch, "data");
const hour = 3_600_000;
const minute = 60_000;
let server;
let driver;
let session;
let calls = 0;

// The program with its wall clock an hour behind; the monotonic clock stays, so timers keep their pace.
function setBackBinary() {
  const path = join(scratch, "larkspire-an-hour-back");
  writeFileSync(path, `#!/bin/sh\nLD_PRELOAD=${libfaketime} FAKETIME=-1h FAKETIME_DONT_FAKE_MONOTONIC=1 exec "${binary}" "$@"\n`);
  chmodSync(path, 0o755);
  return path;
}

before(async () => {
  ({ server } = await serveOnLoopback((request, response) => {
    calls += 1;
    response.end("{}");
  }));
  driver = await Driver.start({ LARKSPIRE_DATA_DIR: dataDir });
});

after(async () => {
  await session?.close().catch(() => {});
  await driver?.stop();
  stopServer(server);
  rmSync(scratch, { recursive: true, force: true });
});

it("runs a schedule every minute after the clock was set back an hour", async () => {
  session = await driver.launch(binary, { shot: "schedules-clock.png" });
  const collection = await session.invoke("create_collection", { name: "Clock", data: null });
  await session.invoke("create_request", { collectionId: collection.id, parentId: null, name: "Tick", data: { method: "GET", url: `http://127.0.0.1:${server.address().port}/tick` } });
  const data = { kind: "run", every: 1, environmentId: null, skipped: {}, delayMs: 0, stopOnFailure: false, notify: false, enabled: true };
  const scheduleId = "clock";
  await session.invoke("schedule_save", { schedule: { id: scheduleId, collectionId: collection.id, folderId: null, createdAt: Date.now() - 10 * minute, data } });
  // The last run began just now, by the clock as it was.
  const startedAt = Date.now();
  const summary = { startedAt, finishedAt: startedAt + 5, environment: null, outcome: "passed", reason: null, requests: 1, failed: 0, passedTests: 0, failedTests: 0, problem: null };
  await session.invoke("run_save", { run: { id: "before-the-change", scheduleId, startedAt, summary, steps: [] } });
  await session.close();

  session = await driver.launch(setBackBinary(), { shot: "schedules-clock.png" });
  const pageClock = await session.execute("return Date.now()");
  assert.ok(Math.abs(pageClock - (Date.now() - hour)) < minute, `the page's clock is an hour behind: ${new Date(pageClock).toISOString()}`);
  const runs = () => session.invoke("runs_list", { scheduleId, limit: null });
  const fresh = await until("a run after the change", async () => (await runs()).find((run) => run.id !== "before-the-change"), { timeoutMs: 100_000, session, shot: "schedules-clock.png" });
  assert.ok(fresh.startedAt < startedAt, "stamped by the clock set back");
  assert.ok(calls >= 1, "the request went out");
});
