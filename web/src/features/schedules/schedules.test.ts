// @vitest-environment jsdom
// Due rules, stored forms, notices, and the queue running due schedules one at a
// time against a loopback server through the run engine.
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { createApi, type Transport } from "../../core/api";
import { chooseCoreApi } from "../../core/current";
import { summarizeRun, useRunner, type RunRecord } from "../../runs";
import { inProcessWorker } from "../../scripts/inProcessWorker";
import { loopbackServer, memoryTransport, workspaceFromPostman } from "../../runs/testCore";
import { resetAllStores } from "../../stores/store";
import { useTabs, type TargetTab } from "../../stores/tabs";
import { useUi } from "../../stores/ui";
import { useWorkspace } from "../../stores/workspace";
import { newSchedule, spendHandover } from "./actions";
import { dueAt, isDue } from "./due";
import { runNotice } from "./notices";
import { runNext, tick } from "./queue";
import { intervalsFor, readSchedule, type Schedule, type ScheduledRun } from "./schedule";
import { useSchedules } from "./store";

const at = (time: string) => Date.parse(`2026-03-02T${time}:00Z`);
const schedule = (patch: Partial<Schedule> = {}): Schedule => ({ ...readSchedule({ id: "s", collectionId: "c1", folderId: null, createdAt: 1, data: { enabled: true } }), ...patch });
const run = (startedAt: number, summary: Record<string, unknown> | null = { outcome: "passed" }): ScheduledRun => ({ id: String(startedAt), scheduleId: "s", startedAt, summary });

describe("when a schedule is due", () => {
  it.each([
    ["a run an interval after the last start", schedule(), [run(at("10:00"))], 0, at("11:00")],
    ["a load test an interval after the last end", schedule({ kind: "load" }), [run(at("10:00"), { kind: "load", finishedAt: at("10:05") })], 0, at("11:05")],
    ["a later attempt counts as the base", schedule(), [run(at("10:00"))], at("10:30"), at("11:30")],
    ["without a base at once", schedule(), [], 0, 0],
    ["never when off", schedule({ enabled: false }), [], 0, null],
  ])("%s", (_, given, runs, attempt, due) => {
    expect(dueAt(given, runs, attempt, at("12:00"))).toBe(due);
  });
});

describe("a schedule after the clock was changed", () => {
  // Minute by minute from `from` to `to` on the wall clock, a run stamped each time one is due.
  function runsBetween(given: Schedule, runs: ScheduledRun[], from: number, to: number): number[] {
    const stamped: number[] = [];
    for (let now = from; now <= to; now += 60_000) {
      if (!isDue(given, runs, 0, now)) continue;
      runs.unshift(run(now));
      stamped.push(now);
    }
    return stamped;
  }
  const everyMinute = schedule({ every: 1 });

  it.each([
    ["set back an hour", [run(at("11:00"))], at("10:00")],
    ["set back from three hours ahead", [run(at("13:00")), run(at("12:59")), run(at("10:00"))], at("10:01")],
    ["fixed from a year ahead", [run(at("10:00") + 365 * 24 * 3_600_000)], at("10:00")],
  ])("keeps running when %s", (_, runs, now) => {
    expect(runsBetween(everyMinute, runs, now, now + 150_000)).toEqual([now, now + 60_000, now + 120_000]);
  });

  it("runs once, not in a burst, after a jump forward", () => {
    const runs = [run(at("10:00"))];
    expect(runsBetween(everyMinute, runs, at("13:00"), at("13:00"))).toEqual([at("13:00")]);
    expect(runsBetween(everyMinute, runs, at("13:00") + 30_000, at("13:00") + 30_000)).toEqual([]);
  });

  it("counts a run that began a moment after the clock was read", () => {
    expect(dueAt(everyMinute, [run(at("10:00") + 900)], 0, at("10:00"))).toBe(at("10:01") + 900);
  });

  it("is not held back by an attempt stamped ahead", () => {
    expect(isDue(everyMinute, [], at("11:00"), at("10:00"))).toBe(true);
  });
});

describe("a stored schedule", () => {
  it.each([
    [{ every: 0 }, 60],
    [{ every: "5" }, 60],
    [{ every: 7.9 }, 7],
  ])("reads every %j as %d", (data, every) => {
    expect(readSchedule({ id: "s", collectionId: "c", createdAt: 1, data }).every).toBe(every);
  });

  it("reads defaults from a document that is not an object, and offers a stored interval", () => {
    expect(readSchedule({ id: "s", collectionId: "c", createdAt: 1, data: "x" })).toMatchObject({ kind: "run", folderId: null, notify: true, enabled: false, stopOnFailure: false, delayMs: 0, skipped: {} });
    expect(intervalsFor(7).slice(0, 3)).toEqual([1, 5, 7]);
  });
});

describe("a new schedule's draft", () => {
  beforeEach(() => resetAllStores());
  const handed = { skipped: { r1: true as const }, delayMs: 300, stopOnFailure: true };

  it("takes only what its target's runner tab handed over, once", () => {
    // An open runner tab of the same target hands over nothing by itself.
    const runnerTab: TargetTab = { id: "runner-tab", kind: "runner", collectionId: "c1", folderId: "f1", name: "F", savedName: "F", preview: false };
    useTabs.setState({ tabs: [runnerTab] });
    useRunner.getState().setConfig(runnerTab.id, { ...handed });
    expect(newSchedule("c1", "f1", "run")).toMatchObject({ skipped: {}, delayMs: 0, stopOnFailure: false });

    useRunner.getState().handOver({ collectionId: "c1", folderId: "f1", settings: handed });
    expect(newSchedule("c1", null, "run")).toMatchObject({ skipped: {}, delayMs: 0 });
    expect(newSchedule("c1", "f1", "load")).toMatchObject({ delayMs: 0 });
    expect(newSchedule("c1", "f1", "run")).toMatchObject(handed);

    spendHandover("c1", null);
    expect(useRunner.getState().handover).not.toBeNull();
    spendHandover("c1", "f1");
    expect(newSchedule("c1", "f1", "run")).toMatchObject({ skipped: {}, delayMs: 0, stopOnFailure: false });
  });
});

describe("notices", () => {
  const summary = (outcome: "passed" | "failed") => summarizeRun({ status: "done", startedAt: 0, finishedAt: 1, iterations: 1, total: 0, steps: [], reason: outcome === "failed" ? { kind: "notFound", name: "x" } : null, environment: null } as RunRecord);

  it("come once when runs start failing and once when they pass again", () => {
    const outcomes = [summary("passed"), summary("failed"), summary("failed"), summary("passed")];
    const notices = outcomes.map((current, n) => runNotice("API", current, n > 0 ? outcomes[n - 1] : null)?.title ?? null);
    expect(notices).toEqual([null, "“API” failed", null, "“API” passes again"]);
    expect(runNotice("API", summary("failed"), null)?.body).toBe("setNextRequest named “x”, which is not in the run\n0 requests sent");
  });
});

describe("the queue", () => {
  let server: Awaited<ReturnType<typeof loopbackServer>>;
  let base: string;
  const saved: { scheduleId: string; summary: { outcome: string }; steps: { meta?: { headers?: unknown } }[] }[] = [];
  beforeAll(async () => {
    // Scheduled runs start the sandbox's module worker: here it runs in this thread.
    vi.stubGlobal("Worker", function Worker() {
      return inProcessWorker();
    });
    server = await loopbackServer((request, response) => {
      response.statusCode = request.url === "/bad" ? 500 : 200;
      response.end("{}");
    });
    base = server.base;
  });
  afterAll(() => {
    vi.unstubAllGlobals();
    server.close();
  });
  beforeEach(() => resetAllStores());

  it("runs due schedules one after the other in the order they were made, keeps their runs and tells of a failure", async () => {
    const test = 'pm.test("ok", () => pm.response.to.have.status(200));';
    const item = (name: string) => ({ name, request: { method: "GET", url: `{{base}}/${name}` }, event: [{ listen: "test", script: { exec: test } }] });
    const workspace = workspaceFromPostman({ info: { name: "API" }, item: [{ name: "Good", item: [item("good")] }, { name: "Bad", item: [item("bad")] }] }, { id: "env", name: "Local", isGlobal: false, sort: 0, variables: [{ key: "base", value: base, enabled: true }] });
    const transport = memoryTransport(workspace);
    const withRuns: Transport = {
      ...transport,
      invoke: async <T,>(command: string, args: Record<string, unknown> = {}) => {
        if (command === "run_save") return (saved.push(args.run as (typeof saved)[number]), null) as T;
        return transport.invoke<T>(command, args);
      },
    };
    chooseCoreApi(createApi(withRuns));
    useWorkspace.getState().apply(workspace);
    const made = (id: string, folderId: string, createdAt: number): Schedule => ({ ...schedule({ id, folderId, createdAt, environmentId: "env" }) });
    useSchedules.getState().set({ schedules: { late: made("late", "Bad", 2), early: made("early", "Good", 1), off: { ...made("off", "Good", 0), enabled: false } } });
    tick();
    expect(useSchedules.getState().running).toBe("early");
    expect(useSchedules.getState().queue).toEqual(["late"]);
    await expect.poll(() => saved.length, { timeout: 10_000 }).toBe(2);
    await expect.poll(() => useSchedules.getState().running).toBeNull();
    expect(saved.map((entry) => [entry.scheduleId, entry.summary.outcome])).toEqual([["early", "passed"], ["late", "failed"]]);
    expect(saved[0].steps[0].meta).toBeDefined();
    expect(saved[0].steps[0].meta?.headers).toBeUndefined();
    expect(useSchedules.getState().runs.late).toHaveLength(1);
    expect(useUi.getState().toasts.map((toast) => toast.text)).toEqual(["“API › Bad” failed — bad: “ok” failed"]);
    await runNext();
    expect(saved).toHaveLength(2);
  });
});
