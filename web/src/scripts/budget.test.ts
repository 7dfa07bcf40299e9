// The time limit of a run, on fake timers: waits on pm.sendRequest pause the
// 10-second budget, and the whole run, waits included, stops after 60 seconds.
import { afterAll, beforeAll, describe, expect, it, vi } from "vitest";
import type { ScriptResult, ScriptSendRequest } from "./types";

let run: (code: string, sendMs: number) => Promise<ScriptResult>;

beforeAll(async () => {
  // Before the sandbox's modules load: they take the timers they see at load.
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "setInterval", "clearInterval", "performance"] });
  const [{ runScripts }, { inProcessWorker }, { testJob, jsonResponse }] = await Promise.all([import("./host"), import("./inProcessWorker"), import("./testJob")]);
  run = (code, sendMs) =>
    runScripts(testJob([code]), {
      startWorker: inProcessWorker,
      services: {
        send: (_request: ScriptSendRequest) => new Promise((resolve) => setTimeout(() => resolve({ response: jsonResponse({}) }), sendMs)),
        cancelSend: () => {},
      },
    });
});

afterAll(() => vi.useRealTimers());

async function settle(pending: Promise<ScriptResult>, ms: number): Promise<ScriptResult> {
  let result: ScriptResult | null = null;
  void pending.then((value) => (result = value));
  for (let waited = 0; result === null && waited <= ms; waited += 500) await vi.advanceTimersByTimeAsync(500);
  expect(result).not.toBeNull();
  return result as unknown as ScriptResult;
}

const notices = (result: ScriptResult) => result.errors.map((error) => error.notice);

// A stopped run goes on in the same thread (a real worker is ended): the run that
// is stopped while it still waits on a timer of its own comes last.

describe("the time limit", () => {
  it("does not count a 15-second wait on pm.sendRequest", async () => {
    const result = await settle(run('await pm.sendRequest("http://127.0.0.1:9/"); pm.environment.set("done", 1)', 15_000), 20_000);
    expect(notices(result)).toEqual([]);
    expect(result.variables.environment).toEqual([{ key: "done", value: "1", enabled: true }]);
  });

  it("stops a loop of sends after 60 seconds in all", async () => {
    const result = await settle(run('for (;;) await pm.sendRequest("http://127.0.0.1:9/")', 1_000), 61_000);
    expect(result.errors).toEqual([{ source: "", event: "prerequest", message: "", notice: { code: "timeoutTotal", subject: "60" } }]);
  });

  it("stops a script that waits 11 seconds on its own timer", async () => {
    const result = await settle(run("await new Promise((resolve) => setTimeout(resolve, 11000))", 0), 12_000);
    expect(notices(result)).toEqual([{ code: "timeout", subject: "10" }]);
  });
});
