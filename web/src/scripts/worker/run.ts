// One run of a job's scripts inside the worker.
import type { AskOperation, ConsoleLine, Notice, ScriptJob, ScriptResponse, ScriptResult, ScriptSendRequest, TestResult } from "../types";
import { assertable, installAssertions } from "./assertions";
import { collectionModule } from "./collectionModule";
import { cookiesObject, jarCall } from "./cookies";
import { loadGlobals, loadModules, moduleNames } from "./modules";
import { Recorder } from "./recorder";
import { ScriptRequest } from "./request";
import { ScriptResponseObject } from "./response";
import { loadSchemaCheck, type SchemaCheck } from "./schema";
import { CombinedVariables, IterationData, VariableScope } from "./scopes";
import { normalizeSendRequest } from "./sendRequest";
import { errorText } from "./texts";
import { renderVisualization, type VisualizerState } from "./visualizer";
import { Work } from "./work";

export interface HostLink {
  log(line: ConsoleLine): void;
  // The source is the script's that calls pm.sendRequest.
  send(request: ScriptSendRequest, source: string): Promise<ScriptResponse>;
  ask(op: AskOperation): Promise<unknown>;
}

let schemaCheck: SchemaCheck | null = null;
const expect = installAssertions(() => schemaCheck);

// Thrown by skipRequest to end the script without an error.
const skipMarker = Symbol("skip");

export class SandboxNotice extends Error {
  constructor(readonly notice: Notice) {
    super("");
  }
}

const AsyncFunction = Object.getPrototypeOf(async function () {}).constructor as new (code: string) => () => Promise<void>;

interface RunState {
  job: ScriptJob;
  link: HostLink;
  recorder: Recorder;
  work: Work;
  tests: TestResult[];
  environment: VariableScope;
  collection: VariableScope;
  globals: VariableScope;
  variables: CombinedVariables;
  data: IterationData;
  request: ScriptRequest;
  response: ScriptResponseObject | null;
  modules: Map<string, unknown>;
  extraGlobals: Record<string, unknown>;
  visualizer: VisualizerState | null | undefined;
  next: string | null | undefined;
  skipped: boolean;
}

function sentSubject(request: ScriptSendRequest, outcome: ScriptResponse | string): string {
  const end = typeof outcome === "string" ? outcome : `${outcome.code} ${outcome.status}`;
  return `${request.method} ${request.url} → ${end}`;
}

function sendRequest(state: RunState, given: unknown, callback?: (error: unknown, response?: unknown) => void): Promise<unknown> {
  const request = normalizeSendRequest(given, () => state.recorder.notice("noFiles"));
  const call = state.link.send(request, state.recorder.source).then(
    (answer) => {
      state.recorder.sent(sentSubject(request, answer));
      return assertable(new ScriptResponseObject(answer));
    },
    (error: unknown) => {
      const text = error instanceof Error ? error.message : String(error);
      state.recorder.sent(sentSubject(request, text));
      throw new Error(text);
    },
  );
  if (!callback) {
    state.work.add(call.catch(() => undefined));
    return call;
  }
  const source = state.recorder.source;
  const done = call.then(
    (response) => state.work.guard(source, () => callback(null, response)),
    (error: unknown) => state.work.guard(source, () => callback(error)),
  );
  state.work.add(done);
  return call.catch(() => undefined);
}

function vault(state: RunState) {
  const ask = (op: AskOperation) => {
    const call = state.link.ask(op);
    state.work.add(call.catch(() => undefined));
    return call;
  };
  return {
    get: (key: string) => ask({ op: "vault.get", key: String(key) }),
    set: (key: string, value: unknown) => ask({ op: "vault.set", key: String(key), value: String(value) }),
    unset: (key: string) => ask({ op: "vault.unset", key: String(key) }),
  };
}

function pmTest(state: RunState) {
  const test = (name: unknown, fn?: (done?: (error?: unknown) => void) => unknown) => {
    const result: TestResult = { name: String(name), source: state.recorder.source, status: "passed" };
    state.tests.push(result);
    if (typeof fn !== "function") {
      result.status = "skipped";
      return;
    }
    const fail = (error: unknown) => {
      result.status = "failed";
      result.error = errorText(error);
    };
    try {
      if (fn.length > 0) {
        state.work.waitForDone(result, fail, (done) => fn(done));
        return;
      }
      const returned = fn();
      if (returned && typeof (returned as Promise<unknown>).then === "function") state.work.add((returned as Promise<unknown>).then(() => undefined, fail));
    } catch (error) {
      fail(error);
    }
  };
  test.skip = (name: unknown) => state.tests.push({ name: String(name), source: state.recorder.source, status: "skipped" });
  return test;
}

function setNext(state: RunState) {
  return (name: unknown) => {
    if (!state.job.info.inRun) {
      state.recorder.notice("notInRunner");
      return;
    }
    state.next = name === null || name === undefined ? null : String(name);
  };
}

function pmObject(state: RunState) {
  const { job } = state;
  const execution: Record<string, unknown> = { setNextRequest: setNext(state) };
  if (job.event === "prerequest") {
    execution.skipRequest = () => {
      state.skipped = true;
      throw skipMarker;
    };
  }
  const pm = {
    environment: Object.assign(state.environment, {}),
    collectionVariables: state.collection,
    globals: state.globals,
    variables: state.variables,
    request: assertable(state.request),
    response: state.response ?? undefined,
    info: {
      eventName: job.event,
      iteration: job.info.iteration ?? 0,
      iterationCount: job.info.iterationCount ?? 1,
      requestName: job.info.requestName,
      requestId: job.info.requestId,
    },
    iterationData: state.data,
    test: pmTest(state),
    expect,
    sendRequest: (request: unknown, callback?: (error: unknown, response?: unknown) => void) => sendRequest(state, request, callback),
    visualizer: {
      set: (template: unknown, data?: unknown, options?: unknown) => {
        state.visualizer = { template: String(template), data, options };
      },
      clear: () => {
        state.visualizer = null;
      },
    },
    cookies: cookiesObject(job.cookies, (op, callback) => {
      const call = jarCall(state.link.ask, op, callback);
      state.work.add(call.catch(() => undefined));
      return call;
    }, () => new SandboxNotice({ code: "noCookieJar", subject: "" })),
    vault: vault(state),
    execution,
  };
  return pm;
}

function requireFor(state: RunState) {
  return (name: unknown) => {
    if (name === "postman-collection") return collectionModule((member) => new SandboxNotice({ code: "noModulePart", subject: member }));
    const module = typeof name === "string" ? state.modules.get(name) : undefined;
    if (module === undefined) throw new SandboxNotice({ code: "noRequire", subject: JSON.stringify(String(name)) });
    return module;
  };
}

function legacyPostman(state: RunState) {
  const env = state.environment;
  const globals = state.globals;
  return {
    setEnvironmentVariable: (key: string, value: unknown) => env.set(key, value),
    getEnvironmentVariable: (key: string) => env.get(key),
    clearEnvironmentVariable: (key: string) => env.unset(key),
    clearEnvironmentVariables: () => env.clear(),
    setGlobalVariable: (key: string, value: unknown) => globals.set(key, value),
    getGlobalVariable: (key: string) => globals.get(key),
    clearGlobalVariable: (key: string) => globals.unset(key),
    clearGlobalVariables: () => globals.clear(),
    getResponseHeader: (name: string) => state.response?.headers.get(name) ?? undefined,
    setNextRequest: setNext(state),
  };
}

function scriptGlobals(state: RunState, tests: Record<string, unknown>): Record<string, unknown> {
  const pm = pmObject(state);
  const response = state.response;
  return {
    ...state.extraGlobals,
    pm,
    lk: pm,
    postman: legacyPostman(state),
    tests,
    console: state.recorder.console(),
    require: requireFor(state),
    responseBody: response?.text(),
    responseCode: response ? { code: response.code, name: response.status, detail: response.status } : undefined,
    responseHeaders: response ? response.headers.toObject() : undefined,
    responseTime: response?.responseTime,
    environment: state.environment.toObject(),
    globals: state.globals.toObject(),
    request: state.request.legacy(),
    iteration: state.job.info.iteration ?? 0,
    data: state.data.toObject(),
    setTimeout: state.work.timeout(state.recorder.source),
    setInterval: state.work.interval(state.recorder.source),
    clearTimeout: state.work.clearTimeout,
    clearInterval: state.work.clearInterval,
  };
}

// Installs the globals for one script and gives back the function that restores them.
function install(globals: Record<string, unknown>): () => void {
  const target = globalThis as Record<string, unknown>;
  const saved = Object.keys(globals).map((name) => [name, Object.getOwnPropertyDescriptor(target, name)] as const);
  for (const [name, value] of Object.entries(globals)) {
    Object.defineProperty(target, name, { value, enumerable: false, writable: true, configurable: true });
  }
  return () => {
    for (const [name, descriptor] of saved) {
      if (descriptor) Object.defineProperty(target, name, descriptor);
      else delete target[name];
    }
  };
}

function recordThrow(state: RunState, error: unknown): void {
  if (error === skipMarker) return;
  const source = state.recorder.source;
  if (error instanceof SandboxNotice) state.work.scriptError(source, "", error.notice);
  else state.work.scriptError(source, errorText(error));
}

async function runOne(state: RunState, code: string): Promise<void> {
  const tests: Record<string, unknown> = {};
  const restore = install(scriptGlobals(state, tests));
  try {
    await new AsyncFunction(code)();
  } catch (error) {
    recordThrow(state, error);
  }
  await state.work.settle();
  restore();
  for (const [name, value] of Object.entries(tests)) {
    state.tests.push({ name, source: state.recorder.source, status: value ? "passed" : "failed" });
  }
}

function initialState(job: ScriptJob, link: HostLink): RunState {
  const recorder = new Recorder(job.event, (line) => link.log(line));
  const { variables } = job;
  const environment = new VariableScope(variables.environment, variables.environmentName, variables.environment ? undefined : { code: "noEnvironment", recorder });
  const collection = new VariableScope(variables.collection, "", variables.collection ? undefined : { code: "noCollection", recorder });
  const globals = new VariableScope(variables.globals, "globals");
  const data = new IterationData({ ...(job.data ?? {}) });
  return {
    job,
    link,
    recorder,
    work: new Work(job.event),
    tests: [],
    environment: Object.assign(environment, { name: variables.environmentName }),
    collection,
    globals,
    variables: new CombinedVariables({ ...variables.local }, data, [environment, collection, globals]),
    data,
    request: new ScriptRequest(job.request, job.info.requestName, job.info.requestId),
    response: job.response ? assertable(new ScriptResponseObject(job.response)) : null,
    modules: new Map(),
    extraGlobals: {},
    visualizer: undefined,
    next: undefined,
    skipped: false,
  };
}

export async function runJob(job: ScriptJob, link: HostLink): Promise<ScriptResult> {
  const state = initialState(job, link);
  const code = job.scripts.map((script) => script.code).join("\n");
  if (code.includes("jsonSchema") && !schemaCheck) schemaCheck = await loadSchemaCheck().catch(() => null);
  state.modules = await loadModules(code);
  state.extraGlobals = await loadGlobals(code, state.modules);
  for (const script of job.scripts) {
    if (state.skipped) break;
    state.recorder.source = script.source;
    state.work.source = script.source;
    await runOne(state, script.code);
  }
  const result: ScriptResult = {
    tests: state.tests,
    console: state.recorder.lines,
    errors: state.work.errors,
    variables: {
      environment: state.environment.result(),
      environmentName: job.variables.environmentName,
      collection: state.collection.result(),
      globals: state.globals.rows,
      local: state.variables.local,
    },
    request: state.request.changedDocument(),
  };
  if (state.visualizer !== undefined) result.visualization = await renderVisualization(state.visualizer);
  if (state.next !== undefined) result.next = state.next;
  if (state.skipped) result.skipped = true;
  return result;
}

export { moduleNames };
