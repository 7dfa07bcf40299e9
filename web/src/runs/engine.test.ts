// The run engine over a workspace in memory and a loopback server.
import { mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { createApi, type Transport } from "../core/api";
import { chooseCoreApi } from "../core/current";
import { inProcessWorker } from "../scripts/inProcessWorker";
import { resetAllStores } from "../stores/store";
import { useWorkspace } from "../stores/workspace";
import { cancelRun, isRunning, startRun, stepsPerIterationLimit } from "./engine";
import { resultsDocument, resultsFileName, saveRunResults } from "./results";
import { useRunner } from "./store";
import { countsText, problemText, summarizeRun } from "./summary";
import { loopbackServer, memoryTransport, workspaceFromPostman } from "./testCore";
import { clampIterations, defaultRunConfig, type RunConfig } from "./types";

let server: Awaited<ReturnType<typeof loopbackServer>>;
let base: string;
let hangs = 0;

beforeAll(async () => {
  server = await loopbackServer((request, response) => {
    if (request.url === "/hang") {
      hangs += 1;
      return; // never answers
    }
    response.setHeader("Content-Type", "application/json");
    response.end(JSON.stringify({ path: request.url }));
  });
  base = server.base;
});
afterAll(() => server.close());
beforeEach(() => resetAllStores());

const request = (name: string, test = "", pre = "") => ({
  name,
  request: { method: "GET", url: `{{base}}/${name}` },
  event: [
    { listen: "prerequest", script: { exec: pre } },
    { listen: "test", script: { exec: test } },
  ],
});

function load(items: ReturnType<typeof request>[], extra: (transport: Transport) => Transport = (t) => t) {
  const workspace = workspaceFromPostman({ info: { name: "Engine" }, item: items }, { id: "env", name: "Local", isGlobal: false, sort: 0, variables: [{ key: "base", value: base, enabled: true }] });
  chooseCoreApi(createApi(extra(memoryTransport(workspace))));
  useWorkspace.getState().apply(workspace);
}

const run = (config: Partial<RunConfig> = {}, key = "k") =>
  startRun(key, { collectionId: "c1", itemId: null }, { ...defaultRunConfig(), ...config }, { environmentId: "env", startWorker: inProcessWorker });

const passing = 'pm.test("ok", () => pm.expect(1).to.eql(1));';
const failing = 'pm.test("broken", () => pm.expect(1).to.eql(2));';

describe("a run", () => {
  it.each([
    ["goes to its end", [request("a", passing), request("b", passing)], {}, null, ["a", "b"], "passed"],
    ["stops at setNextRequest(null)", [request("a", "postman.setNextRequest(null);"), request("b"), request("c")], {}, "setNextRequest", ["a"], "passed"],
    ["stops at a name not in the run", [request("a", 'postman.setNextRequest("nowhere");'), request("b")], {}, "notFound", ["a"], "failed"],
    ["stops at the first failure when asked", [request("a", failing), request("b")], { stopOnFailure: true }, "failure", ["a"], "failed"],
    ["goes on after a failure otherwise", [request("a", failing), request("b")], {}, null, ["a", "b"], "failed"],
    ["jumps forward by id or name", [request("a", 'postman.setNextRequest("c");'), request("b"), request("c")], {}, null, ["a", "c"], "passed"],
    ["skips a request whose script asks", [request("a", "", "pm.execution.skipRequest();"), request("b", passing)], { stopOnFailure: true }, null, ["a", "b"], "passed"],
  ])("%s", async (_, items, config, reason, names, outcome) => {
    load(items);
    const record = (await run(config))!;
    expect(record.reason?.kind ?? null).toBe(reason);
    expect(record.steps.map((step) => step.name)).toEqual(names);
    expect(summarizeRun(record).outcome).toBe(outcome);
  });

  it("bounds a backward setNextRequest loop in each iteration and says so", async () => {
    load([request("a", 'postman.setNextRequest("a");'), request("b")]);
    const record = (await run())!;
    const limit = stepsPerIterationLimit(2);
    expect(record.reason).toEqual({ kind: "stepLimit", limit });
    expect(record.steps.length).toBe(limit);
    const summary = summarizeRun(record);
    expect(summary.outcome).toBe("failed");
    expect(problemText(summary.problem!)).toContain(limit.toLocaleString("en-GB"));
  }, 60_000);

  it("stops the scripts it is running when cancelled", async () => {
    load([request("a", "", `pm.sendRequest("${"{{base}}"}/hang".replace("{{base}}", pm.environment.get("base")), () => {});`), request("b")]);
    hangs = 0;
    const going = run({ stopOnFailure: false });
    await expect.poll(() => hangs, { timeout: 20_000 }).toBe(1);
    cancelRun("k");
    const record = (await going)!;
    expect(record.reason).toEqual({ kind: "stopped" });
    expect(record.steps.map((step) => step.name)).toEqual(["a"]);
    expect(isRunning("k")).toBe(false);
  });

  it("runs the iterations of a data file and one run per key at a time", async () => {
    load([request("a", 'pm.environment.set("seen" + pm.info.iteration, pm.iterationData.get("n"));')]);
    const data = { name: "d.csv", rows: [{ n: "x" }, { n: "y" }], columns: ["n"] };
    const first = run({ data, iterations: 3 });
    expect(await run()).toBeNull();
    const record = (await first)!;
    expect(record.steps.map((step) => step.iteration)).toEqual([0, 1, 2]);
    const variables = useWorkspace.getState().environments[0].variables;
    expect(variables.filter((row) => row.key.startsWith("seen")).map((row) => row.value)).toEqual(["x", "y", "y"]);
  });

  it("runs nothing when every request is skipped", async () => {
    load([request("a")]);
    expect(await run({ skipped: { a: true } })).toBeNull();
    expect(useRunner.getState().runs.k).toBeUndefined();
  });

  it("holds its iteration count between 1 and 10,000", () => {
    expect([0, -3, Number.NaN, "x", 2.9, 20_000].map(clampIterations)).toEqual([1, 1, 1, 1, 2, 10_000]);
  });
});

describe("the results file", () => {
  it("is written where the user chose and reads back in its format", async () => {
    const dir = mkdtempSync(join(tmpdir(), "lk-results-"));
    const written: Record<string, string> = {};
    load([request("a", passing + failing), request("b", "", "pm.execution.skipRequest();")], (transport) => ({
      ...transport,
      invoke: async <T,>(command: string, args: Record<string, unknown> = {}) => {
        if (command === "plugin:dialog|save") return join(dir, String(args.defaultPath)) as T;
        if (command === "save_text_file") return ((written[String(args.path)] = String(args.text)), null) as T;
        return transport.invoke<T>(command, args);
      },
    }));
    const record = (await run({ iterations: 2 }))!;
    await saveRunResults(record, { name: "My: run", collection: "Engine", folder: null });
    const [path] = Object.keys(written);
    expect(path).toBe(join(dir, resultsFileName("My: run", record.startedAt)));
    expect(path).toMatch(/My- run \d{4}-\d\d-\d\d \d\d-\d\d\.json$/);
    const document = JSON.parse(written[path]);
    expect(document).toEqual(JSON.parse(JSON.stringify(resultsDocument(record, { name: "My: run", collection: "Engine", folder: null }))));
    expect(document).toMatchObject({ larkspireRun: 1, name: "My: run", collection: "Engine", folder: null, environment: "Local", iterations: 2, stopped: null });
    expect(document.summary).toEqual({ requests: 4, failedRequests: 0, skippedRequests: 2, tests: { passed: 2, failed: 2, skipped: 0 } });
    expect(document.results[0]).toMatchObject({ iteration: 1, name: "a", method: "GET", url: `${base}/a`, status: 200, error: null, tests: [{ name: "ok", status: "passed" }, { name: "broken", status: "failed" }] });
    expect(document.results[1]).toMatchObject({ iteration: 1, name: "b", skipped: true, status: null, timeMs: null });
    expect(countsText(summarizeRun(record))).toBe("2 of 4 requests failed · 2 tests failed");
  });
});
