// A run's steps checked against the collection's kept description, over a loopback server.
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { createApi } from "../../core/api";
import { chooseCoreApi } from "../../core/current";
import { registerAnswerCheck, startRun, defaultRunConfig, summarizeRun, type RunConfig } from "../../runs";
import { loopbackServer, memoryTransport, workspaceFromPostman } from "../../runs/testCore";
import { inProcessWorker } from "../../scripts/inProcessWorker";
import { resetAllStores } from "../../stores/store";
import { useWorkspace } from "../../stores/workspace";
import { useDescriptions } from "./descriptions";
import { runStepCheck } from "./runSteps";
import type { Description } from "./types";

let server: Awaited<ReturnType<typeof loopbackServer>>;
let base: string;

beforeAll(async () => {
  server = await loopbackServer();
  base = server.base;
});
afterAll(() => server.close());

let unregister = () => {};
beforeEach(() => {
  resetAllStores();
  unregister();
  unregister = registerAnswerCheck(runStepCheck);
});

const answer = (required: string) => ({ "200": { "application/json": { type: "object", required: [required], properties: { path: { type: "string" } } } } });

const description: Description = {
  openapi: "3.0.3",
  components: { schemas: {} },
  operations: [
    { method: "get", path: "/pets/{petId}", responses: answer("path") },
    { method: "get", path: "/owners", responses: answer("owners") },
  ],
};

const request = (name: string, url: string, test = "", pre = "") => ({
  name,
  request: { method: "GET", url },
  event: [
    { listen: "prerequest", script: { exec: pre } },
    { listen: "test", script: { exec: test } },
  ],
});

function load(items: ReturnType<typeof request>[], kept: Description | null = description) {
  const workspace = workspaceFromPostman({ info: { name: "Pets" }, item: items }, { id: "env", name: "Local", isGlobal: false, sort: 0, variables: [{ key: "base", value: base, enabled: true }] });
  const transport = memoryTransport(workspace);
  chooseCoreApi(
    createApi({
      ...transport,
      invoke: async <T,>(command: string, args: Record<string, unknown> = {}) => (command === "collection_openapi" ? (structuredClone(kept) as T) : transport.invoke<T>(command, args)),
    }),
  );
  useWorkspace.getState().apply(workspace);
  useDescriptions.getState().forget();
}

const run = (config: Partial<RunConfig> = {}) => startRun("k", { collectionId: "c1", itemId: null }, { ...defaultRunConfig(), ...config }, { environmentId: "env", startWorker: inProcessWorker });

const passing = 'pm.test("ok", () => pm.expect(pm.response.code).to.eql(200));';

describe("a run's steps against the kept description", () => {
  it("adds the schema test after the step's own tests, and a failed one fails the step", async () => {
    load([request("pet", "{{base}}/pets/7", passing), request("owners", "{{base}}/owners"), request("other", "{{base}}/nowhere/else")]);
    const record = (await run())!;
    const tests = record.steps.map((step) => step.scripts.tests.map((test) => [test.name, test.source ?? "", test.status]));
    expect(tests).toEqual([
      [
        ["ok", "Request", "passed"],
        ["Matches the schema of GET /pets/{petId} → 200", "OpenAPI", "passed"],
      ],
      [["Matches the schema of GET /owners → 200", "OpenAPI", "failed"]],
      [],
    ]);
    expect(record.steps[1].scripts.tests[0].error).toBe("$: owners is missing");
    const summary = summarizeRun(record);
    expect(summary.outcome).toBe("failed");
    expect(summary.problem).toEqual({ kind: "test", name: "owners", test: "Matches the schema of GET /owners → 200" });
  });

  it("stops at a failed schema test when the run stops at the first failure", async () => {
    load([request("owners", "{{base}}/owners"), request("pet", "{{base}}/pets/7")]);
    const record = (await run({ stopOnFailure: true }))!;
    expect(record.reason).toEqual({ kind: "failure" });
    expect(record.steps.map((step) => step.name)).toEqual(["owners"]);
  });

  it("looks the operation up by the saved URL, not the one a script sent", async () => {
    load([request("owners", "{{base}}/owners", "", 'pm.request.url = pm.environment.get("base") + "/pets/7";')]);
    const record = (await run())!;
    expect(record.steps[0].url).toBe(`${base}/pets/7`);
    expect(record.steps[0].scripts.tests.map((test) => test.name)).toEqual(["Matches the schema of GET /owners → 200"]);
  });

  it("adds nothing for a collection without a description", async () => {
    load([request("owners", "{{base}}/owners")], null);
    const record = (await run())!;
    expect(record.steps[0].scripts.tests).toEqual([]);
    expect(summarizeRun(record).outcome).toBe("passed");
  });
});
