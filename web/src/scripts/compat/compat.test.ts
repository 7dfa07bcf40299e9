// The same small collection run by the peer runner (newman) and by our sandbox
// against one loopback server: test names and outcomes, the messages of failed
// assertions and the variables written must agree.
import { execFile } from "node:child_process";
import { mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { createServer, type Server } from "node:http";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { promisify } from "node:util";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { RequestData, Variable } from "../../core/contract";
import { runScripts, type ScriptServices } from "../host";
import { inProcessWorker } from "../inProcessWorker";
import type { ScriptJob, ScriptResponse, ScriptSendRequest, ScriptVariables, TestResult } from "../types";
import { replaceIn, variableText } from "../worker/scopes";

const here = resolve(__dirname);
const newman = resolve(here, "../../../../tests/node_modules/newman/bin/newman.js");
const collection = JSON.parse(readFileSync(join(here, "collection.json"), "utf8"));
const dataRow = { user: "ada" };

interface Outcome {
  tests: [string, string, string | undefined][][];
  environment: Record<string, string>;
  collection: Record<string, string>;
}

function serve(): Promise<Server> {
  const server = createServer((request, response) => {
    let body = "";
    request.on("data", (chunk) => (body += chunk));
    request.on("end", () => {
      const send = (code: number, type: string, text: string) => {
        response.writeHead(code, { "Content-Type": type });
        response.end(text);
      };
      if (request.url === "/users/7") send(200, "application/json", JSON.stringify({ id: 7, name: "ada", tags: [{ id: 1 }, { id: 2 }] }));
      else if (request.url === "/book.xml") send(200, "application/xml", '<catalog><book id="b1"><title> Dune </title><author>Herbert</author></book></catalog>');
      else if (request.url === "/echo") send(200, "application/json", JSON.stringify({ body }));
      else send(404, "application/json", '{"error":"missing"}');
    });
  });
  return new Promise((done) => server.listen(0, "127.0.0.1", () => done(server)));
}

interface PeerExecution {
  cursor: { position: number };
  assertions?: { assertion: string; skipped?: boolean; error?: { name: string; message: string } }[];
}

const textOf = (values: { key: string; value: unknown }[]) => Object.fromEntries(values.map(({ key, value }) => [key, variableText(value)]));

async function runPeer(base: string): Promise<Outcome> {
  const dir = mkdtempSync(join(tmpdir(), "lk-compat-"));
  const file = (name: string, value?: unknown) => {
    const path = join(dir, name);
    if (value !== undefined) writeFileSync(path, JSON.stringify(value));
    return path;
  };
  const args = [newman, "run", file("collection.json", collection), "-e", file("env.json", { name: "Local", values: [{ key: "base", value: base, enabled: true }] })];
  args.push("-d", file("data.json", [dataRow]), "-r", "json", "--reporter-json-export", file("report.json"));
  args.push("--export-environment", file("env-out.json"));
  await promisify(execFile)(process.execPath, args).catch((error: { code?: number }) => {
    if (error.code !== 1) throw error; // 1: some assertions failed, as they should
  });
  const report = JSON.parse(readFileSync(file("report.json"), "utf8"));
  // The report lists an item twice when its script sent a request: one entry per position.
  const executions = new Map<number, PeerExecution>(report.run.executions.map((execution: PeerExecution) => [execution.cursor.position, execution]));
  const tests = [...executions.values()].map((execution) =>
    (execution.assertions ?? []).map(({ assertion, skipped, error }): [string, string, string | undefined] => [
      assertion,
      skipped ? "skipped" : error ? "failed" : "passed",
      error ? (error.name === "Error" ? error.message : `${error.name}: ${error.message}`) : undefined,
    ]),
  );
  const environment = textOf(JSON.parse(readFileSync(file("env-out.json"), "utf8")).values);
  // The last item of the collection writes the collection variables into the environment.
  return { tests, environment, collection: JSON.parse(environment.collectionVariables) };
}

async function fetchResponse(request: { method: string; url: string; headers: [string, string][]; body?: string }): Promise<ScriptResponse> {
  const started = performance.now();
  const answer = await fetch(request.url, { method: request.method, headers: request.headers, body: request.body });
  const body = await answer.text();
  return { code: answer.status, status: answer.statusText, headers: [...answer.headers], body, responseTime: performance.now() - started, responseSize: body.length, headersSize: 0 };
}

const services: ScriptServices = {
  send: async (request: ScriptSendRequest) => {
    const body = request.body && request.body.mode === "raw" ? String(request.body.raw) : undefined;
    return { response: await fetchResponse({ method: request.method, url: request.url, headers: request.headers.map(({ key, value }) => [key, value]), body }) };
  },
  cancelSend: () => {},
};

interface Item {
  name: string;
  request: { method: string; url: string; header?: { key: string; value: string }[]; body?: { raw: string } };
  event?: { listen: string; script: { exec: string[] } }[];
}

const scriptsOf = (events: Item["event"], listen: string, source: string) =>
  (events ?? []).filter((event) => event.listen === listen).map((event) => ({ source, code: event.script.exec.join("\n") }));

function lookup(variables: ScriptVariables) {
  const layers = [variables.environment ?? [], variables.collection ?? [], variables.globals];
  return (name: string) => {
    if (name in variables.local) return variables.local[name];
    if (name in dataRow) return dataRow[name as keyof typeof dataRow];
    for (const rows of layers) {
      const row = [...rows].reverse().find((candidate: Variable) => candidate.key === name && candidate.enabled);
      if (row) return row.value;
    }
    return undefined;
  };
}

async function runOurs(base: string): Promise<Outcome> {
  let variables: ScriptVariables = {
    environment: [{ key: "base", value: base, enabled: true }],
    environmentName: "Local",
    collection: collection.variable.map(({ key, value }: Variable) => ({ key, value, enabled: true })),
    globals: [],
    local: {},
  };
  const tests: Outcome["tests"] = [];
  for (const item of collection.item as Item[]) {
    const request: RequestData = { method: item.request.method, url: item.request.url, headers: (item.request.header ?? []).map((header) => ({ ...header, enabled: true })), body: item.request.body ? { mode: "raw", raw: item.request.body.raw } : { mode: "none" } };
    const job = (event: "prerequest" | "test", response: ScriptResponse | null): ScriptJob => ({
      event,
      scripts: event === "prerequest" ? [...scriptsOf(collection.event, "prerequest", "Collection"), ...scriptsOf(item.event, "prerequest", "Request")] : scriptsOf(item.event, "test", "Request"),
      variables,
      request,
      response,
      info: { requestName: item.name, requestId: item.name, agent: false, inRun: true, iteration: 0, iterationCount: 1 },
      data: { ...dataRow },
      cookies: [],
    });
    const run = (scriptJob: ScriptJob) => runScripts(scriptJob, { services, startWorker: inProcessWorker });
    const before = await run(job("prerequest", null));
    variables = { ...before.variables, environment: before.variables.environment, collection: before.variables.collection };
    const resolveText = (text: string) => replaceIn(text, lookup(variables));
    const response = await fetchResponse({
      method: before.request.method,
      url: resolveText(before.request.url),
      headers: (before.request.headers ?? []).map(({ key, value }) => [key, resolveText(value)]),
      body: before.request.body?.mode === "raw" ? resolveText(String(before.request.body.raw)) : undefined,
    });
    const after = await run(job("test", response));
    expect([...before.errors, ...after.errors]).toEqual([]);
    variables = { ...after.variables, local: {} };
    tests.push([...before.tests, ...after.tests].map((test: TestResult) => [test.name, test.status, test.error]));
  }
  const rows = (list: Variable[] | null) => textOf((list ?? []).filter((row) => row.enabled));
  return { tests, environment: rows(variables.environment), collection: rows(variables.collection) };
}

describe("a collection run by the peer runner and by the sandbox", () => {
  let server: Server;
  let base: string;
  beforeAll(async () => {
    server = await serve();
    const address = server.address() as { port: number };
    base = `http://127.0.0.1:${address.port}`;
  });
  afterAll(() => server.close());

  it("gives the same tests, failure messages and variables", async () => {
    const [peer, ours] = await Promise.all([runPeer(base), runOurs(base)]);
    expect(ours.tests).toEqual(peer.tests);
    expect(ours.environment).toEqual(peer.environment);
    expect(ours.collection).toEqual(peer.collection);
    // The collection exercises failures and writes: a run that did nothing would not agree.
    expect(peer.tests.flat().filter((test) => test[1] === "failed").length).toBeGreaterThanOrEqual(5);
    expect(Object.keys(peer.environment)).toContain("fromSend");
  }, 60_000);
});
