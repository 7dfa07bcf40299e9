// One collection run by the peer runner (newman) and by ours against one loopback
// server, with a CSV and a JSON data file: the same steps in the same order, the
// same outcome of every test and the same variables at the end.
import { execFile } from "node:child_process";
import { mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { createServer, type Server } from "node:http";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { promisify } from "node:util";
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { createApi } from "../core/api";
import { chooseCoreApi } from "../core/current";
import { inProcessWorker } from "../scripts/inProcessWorker";
import { variableText } from "../scripts/worker/scopes";
import { resetAllStores } from "../stores/store";
import { useWorkspace } from "../stores/workspace";
import { parseDataFile } from "./dataFile";
import { startRun } from "./engine";
import { memoryTransport, workspaceFromPostman, type PostmanCollection } from "./testCore";
import { defaultRunConfig } from "./types";

const here = resolve(__dirname);
const newman = resolve(here, "../../../tests/node_modules/newman/bin/newman.js");
const fixture = (name: string) => join(here, "fixtures", name);
const collection: PostmanCollection = JSON.parse(readFileSync(fixture("parity.collection.json"), "utf8"));

type Step = { iteration: number; name: string; tests: [string, string][] };
interface Outcome {
  steps: Step[];
  environment: Record<string, string>;
  collection: Record<string, string>;
}

export function parityServer(): Promise<Server> {
  const server = createServer((request, response) => {
    let body = "";
    request.on("data", (chunk) => (body += chunk));
    request.on("end", () => {
      const path = new URL(request.url ?? "/", "http://x").pathname;
      const user = /^\/users\/([^/]+)$/.exec(path);
      response.setHeader("Content-Type", "application/json");
      if (user) response.end(JSON.stringify({ name: decodeURIComponent(user[1]) }));
      else if (path === "/echo") response.end(JSON.stringify({ body }));
      else {
        response.statusCode = 404;
        response.end('{"error":"missing"}');
      }
    });
  });
  return new Promise((done) => server.listen(0, "127.0.0.1", () => done(server)));
}

const textOf = (values: { key: string; value: unknown }[]) => Object.fromEntries(values.map(({ key, value }) => [key, variableText(value)]));

interface PeerExecution {
  cursor: { iteration: number };
  item: { name: string };
  assertions?: { assertion: string; skipped?: boolean; error?: unknown }[];
}

async function runPeer(base: string, data: string): Promise<Outcome> {
  const dir = mkdtempSync(join(tmpdir(), "lk-runner-parity-"));
  const path = (name: string) => join(dir, name);
  writeFileSync(path("env.json"), JSON.stringify({ name: "Local", values: [{ key: "base", value: base, enabled: true }] }));
  const args = [newman, "run", fixture("parity.collection.json"), "-e", path("env.json"), "-d", fixture(data)];
  args.push("-r", "json", "--reporter-json-export", path("report.json"), "--export-environment", path("env-out.json"));
  await promisify(execFile)(process.execPath, args).catch((error: { code?: number }) => {
    if (error.code !== 1) throw error; // 1: some tests failed, as some should
  });
  const report = JSON.parse(readFileSync(path("report.json"), "utf8"));
  const steps = report.run.executions.map((execution: PeerExecution) => ({
    iteration: execution.cursor.iteration,
    name: execution.item.name,
    tests: (execution.assertions ?? []).map(({ assertion, skipped, error }) => [assertion, skipped ? "skipped" : error ? "failed" : "passed"]),
  }));
  const environment = textOf(JSON.parse(readFileSync(path("env-out.json"), "utf8")).values);
  // The collection's test script copies the collection variables into the environment after every step.
  return { steps, environment, collection: JSON.parse(environment.collectionVariables) };
}

async function runOurs(base: string, data: string): Promise<Outcome> {
  resetAllStores();
  const workspace = workspaceFromPostman(collection, { id: "env", name: "Local", isGlobal: false, sort: 0, variables: [{ key: "base", value: base, enabled: true }] });
  chooseCoreApi(createApi(memoryTransport(workspace)));
  useWorkspace.getState().apply(workspace);
  const file = parseDataFile(data, readFileSync(fixture(data), "utf8"));
  const config = { ...defaultRunConfig(), data: file, iterations: file.rows.length };
  const record = await startRun("parity", { collectionId: "c1", itemId: null }, config, { environmentId: "env", startWorker: inProcessWorker });
  expect(record?.steps.flatMap((step) => step.scripts.errors)).toEqual([]);
  const state = useWorkspace.getState();
  return {
    steps: (record?.steps ?? []).map((step) => ({ iteration: step.iteration, name: step.name, tests: step.scripts.tests.map((test) => [test.name, test.status]) })),
    environment: textOf(state.environments[0].variables),
    collection: textOf(state.collections.c1.data.variables ?? []),
  };
}

describe("a collection run by the peer runner and by ours", () => {
  let server: Server;
  let base: string;
  beforeAll(async () => {
    server = await parityServer();
    base = `http://127.0.0.1:${(server.address() as { port: number }).port}`;
  });
  afterAll(() => server.close());
  beforeEach(() => resetAllStores());

  it.each(["parity.csv", "parity.json"])("agrees on steps, tests and variables with %s", async (data) => {
    const peer = await runPeer(base, data);
    const ours = await runOurs(base, data);
    expect(ours.steps).toEqual(peer.steps);
    expect(ours.environment).toEqual(peer.environment);
    expect(ours.collection).toEqual(peer.collection);
    // The run exercised loops, jumps, a stop and failures: a run that did little would not agree.
    const names = peer.steps.map((step) => step.name);
    expect(names.filter((name) => name === "Poll").length).toBeGreaterThan(peer.steps.at(-1)!.iteration + 1);
    expect(peer.steps.at(-1)?.name).toBe("Stop");
    expect(peer.steps.flatMap((step) => step.tests).filter(([, status]) => status === "failed").length).toBeGreaterThan(0);
  }, 60_000);
});
