// Run by hand (not part of the tests): bench/runner_newman.sh
// 100 requests for 50 iterations against one loopback server, by newman and by our
// run engine driven headless in node (the core's commands served in memory, scripts
// in the sandbox's in-thread worker); wall times, their ratio and the test counts.
import { execFile } from "node:child_process";
import { mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { createServer, type Server } from "node:http";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { promisify } from "node:util";
import { afterAll, beforeAll, expect, it } from "vitest";
import { createApi } from "../core/api";
import { chooseCoreApi } from "../core/current";
import { runStepCheck } from "../features/openapi-check";
import { inProcessWorker } from "../scripts/inProcessWorker";
import { useWorkspace } from "../stores/workspace";
import { registerAnswerCheck } from "./answerCheck";
import { startRun } from "./engine";
import { memoryTransport, workspaceFromPostman, type PostmanCollection } from "./testCore";
import { defaultRunConfig } from "./types";

const requests = 100;
const iterations = Number(process.env.ITERATIONS ?? 50);
const newman = resolve(__dirname, "../../../tests/node_modules/newman/bin/newman.js");
const test = 'pm.test("status is 200", () => pm.response.to.have.status(200));\npm.environment.set("last", pm.response.json().n);';

const collection: PostmanCollection = {
  info: { name: "Bench" },
  item: Array.from({ length: requests }, (_, n) => ({ name: `Item ${n}`, request: { method: "GET", url: `{{base}}/item/${n}` }, event: [{ listen: "test", script: { exec: test.split("\n") } }] })),
};

let server: Server;
let base: string;
beforeAll(async () => {
  server = createServer((request, response) => {
    response.setHeader("Content-Type", "application/json");
    response.end(JSON.stringify({ n: Number(request.url?.split("/").at(-1)), ok: true }));
  });
  await new Promise<void>((done) => server.listen(0, "127.0.0.1", done));
  base = `http://127.0.0.1:${(server.address() as { port: number }).port}`;
});
afterAll(() => server.close());

async function peer(): Promise<{ ms: number; passed: number }> {
  const dir = mkdtempSync(join(tmpdir(), "lk-runner-bench-"));
  writeFileSync(join(dir, "c.json"), JSON.stringify({ ...collection, info: { ...collection.info, schema: "https://schema.getpostman.com/json/collection/v2.1.0/collection.json" } }));
  writeFileSync(join(dir, "e.json"), JSON.stringify({ name: "Local", values: [{ key: "base", value: base, enabled: true }] }));
  const started = performance.now();
  await promisify(execFile)(process.execPath, [newman, "run", join(dir, "c.json"), "-e", join(dir, "e.json"), "-n", String(iterations), "-r", "json", "--reporter-json-export", join(dir, "r.json")], { maxBuffer: 1 << 26 });
  const ms = performance.now() - started;
  const report = JSON.parse(readFileSync(join(dir, "r.json"), "utf8"));
  return { ms, passed: report.run.stats.assertions.total - report.run.stats.assertions.failed };
}

async function ours(): Promise<{ ms: number; passed: number }> {
  const workspace = workspaceFromPostman(collection, { id: "env", name: "Local", isGlobal: false, sort: 0, variables: [{ key: "base", value: base, enabled: true }] });
  chooseCoreApi(createApi(memoryTransport(workspace)));
  useWorkspace.getState().apply(workspace);
  // As in the window: every step looks for the collection's kept description (it has none).
  registerAnswerCheck(runStepCheck);
  const started = performance.now();
  const record = await startRun("bench", { collectionId: "c1", itemId: null }, { ...defaultRunConfig(), iterations }, { environmentId: "env", startWorker: inProcessWorker });
  const ms = performance.now() - started;
  return { ms, passed: record!.steps.flatMap((step) => step.scripts.tests).filter((entry) => entry.status === "passed").length };
}

it("runs 100 requests for 50 iterations", async () => {
  const theirs = await peer();
  const mine = await ours();
  expect(mine.passed).toBe(theirs.passed);
  console.log(`${requests} requests × ${iterations} iterations: newman ${(theirs.ms / 1000).toFixed(2)} s, ours ${(mine.ms / 1000).toFixed(2)} s, newman / ours ${(theirs.ms / mine.ms).toFixed(2)}; ${mine.passed} tests passed in each`);
}, 600_000);
