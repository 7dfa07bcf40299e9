// A schedule in the real window through the real core: due every minute after 100
// kept passing runs, it runs on its own, the core keeps 100 runs, and the change
// from passing to failing is told to a notification server on a private D-Bus bus
// and shows on the collection's clock in the tree.
import assert from "node:assert/strict";
import { spawn, execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createInterface } from "node:readline";
import { after, before, describe, it } from "node:test";
import { Driver, until } from "./webdriver.mjs";
import { serveOnLoopback, stopServer } from "./loopback.mjs";

const binary = process.env.LARKSPIRE_BINARY;
const dataDir = mkdtempSync(join(tmpdir(), "larkspire-schedules-"));
const minute = 60_000;
let failing = false;
let server;
let bus;
let notifier;
let driver;
let session;
let env;

function startBus() {
  return new Promise((resolve, reject) => {
    bus = spawn("dbus-daemon", ["--session", "--nofork", "--print-address=1"], { stdio: ["ignore", "pipe", "ignore"] });
    bus.on("error", reject);
    createInterface({ input: bus.stdout }).once("line", (address) => resolve(address.trim()));
  });
}

const onBus = (command, args) => execFileSync(command, args, { env, encoding: "utf8" });

const serverUp = () => {
  try {
    return onBus("gdbus", ["call", "--session", "--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.NameHasOwner", "org.freedesktop.Notifications"]).includes("true");
  } catch {
    return false;
  }
};

// The user turns to another window: the X input focus leaves Larkspire's.
const takeFocusAway = () =>
  execFileSync("python3", ["-c", 'import ctypes; x = ctypes.CDLL("libX11.so.6"); x.XOpenDisplay.restype = ctypes.c_void_p; d = ctypes.c_void_p(x.XOpenDisplay(None)); x.XSetInputFocus(d, 0, 0, 0); x.XSync(d, 0); x.XCloseDisplay(d)']);

// What the notification server was shown: summaries and bodies.
function shown() {
  try {
    const history = JSON.parse(onBus("dunstctl", ["history"]));
    return history.data.flat().map((entry) => ({ summary: entry.summary.data, body: entry.body.data }));
  } catch {
    return [];
  }
}

before(async () => {
  ({ server } = await serveOnLoopback((request, response) => {
    response.statusCode = failing ? 500 : 200;
    response.end("{}");
  }));
  env = { ...process.env, DBUS_SESSION_BUS_ADDRESS: await startBus() };
  notifier = spawn("dunst", [], { env, stdio: "ignore" });
  await until("the notification server", async () => serverUp());
  driver = await Driver.start({ LARKSPIRE_DATA_DIR: dataDir, DBUS_SESSION_BUS_ADDRESS: env.DBUS_SESSION_BUS_ADDRESS });
});

after(async () => {
  await session?.close().catch(() => {});
  await driver?.stop();
  notifier?.kill();
  bus?.kill();
  stopServer(server);
  rmSync(dataDir, { recursive: true, force: true });
});

const passed = (startedAt) => ({ startedAt, finishedAt: startedAt + 5, environment: null, outcome: "passed", reason: null, requests: 1, failed: 0, passedTests: 1, failedTests: 0, problem: null });

describe("a schedule due every minute", () => {
  it("runs by itself, keeps 100 runs and tells of the change to failing", async () => {
    session = await driver.launch(binary, { shot: "schedules-timeout.png" });
    const base = `http://127.0.0.1:${server.address().port}`;
    const collection = await session.invoke("create_collection", { name: "Nightly", data: null });
    const test = 'pm.test("status is 200", () => pm.response.to.have.status(200));';
    await session.invoke("create_request", { collectionId: collection.id, parentId: null, name: "Check", data: { method: "GET", url: `${base}/check`, scripts: { test } } });
    const data = { kind: "run", every: 1, environmentId: null, skipped: {}, delayMs: 0, stopOnFailure: false, notify: true, enabled: true };
    const scheduleId = "nightly";
    await session.invoke("schedule_save", { schedule: { id: scheduleId, collectionId: collection.id, folderId: null, createdAt: Date.now() - 100 * minute, data } });
    const newest = Date.now() - 2 * minute;
    for (let n = 0; n < 100; n++) {
      const startedAt = newest - n * minute;
      await session.invoke("run_save", { run: { id: `kept-${String(n).padStart(3, "0")}`, scheduleId, startedAt, summary: passed(startedAt), steps: [] } });
    }
    await session.close();

    // The next start reads the schedule and its runs; the last run began two minutes ago.
    failing = true;
    session = await driver.launch(binary, { shot: "schedules-timeout.png" });
    // While Larkspire is in front its own message takes the notification's place.
    takeFocusAway();
    await until("the window to lose the focus", async () => (await session.execute("return document.hasFocus()")) === false);
    const runs = () => session.invoke("runs_list", { scheduleId, limit: null });
    const list = await until("the scheduled run", async () => ((await runs())[0]?.id.startsWith("kept-") ? null : runs()), { timeoutMs: 120_000, session, shot: "schedules-timeout.png" });
    assert.equal(list.length, 100);
    assert.equal(list[0].summary.outcome, "failed");
    assert.equal(list.at(-1).id, "kept-098");
    const steps = await session.invoke("run_steps", { id: list[0].id });
    assert.equal(steps[0].meta.status, 500);

    const notice = await until("the notification", async () => shown().find((entry) => entry.summary === "“Nightly” failed"), { timeoutMs: 20_000 });
    assert.match(notice.body, /Check: “status is 200” failed/);

    // The tree marks the collection with the schedule's clock, which tells of the failure.
    const mark = `[data-testid=tree-row][data-id="${collection.id}"] [data-testid=schedule-mark]`;
    const titleOf = () => session.execute("return document.querySelector(arguments[0])?.title ?? null", [mark]);
    // While a next run goes, the clock says so instead; that run fails too.
    await until("the schedule's mark in the tree", async () => (await titleOf()) === "Every minute · the last run failed", { timeoutMs: 90_000, session, shot: "schedules-timeout.png" });
  });
});
