// One step of a run: the saved request read, its pre-request scripts, the build
// and the send through the core (no history), then its tests.
import { toSendError } from "../core/api";
import { coreApi } from "../core/current";
import type { RequestData, ResponseMeta, SendError } from "../core/contract";
import { normaliseRequestDocument } from "../requests/document";
import type { SandboxWorker, ScriptResult } from "../scripts";
import { builtForSend } from "../send/build";
import { reportOf, runPhase, type PhaseInput } from "../send/scriptPhase";
import { responseText, scriptCookies, scriptResponse } from "../send/scriptIo";
import { scriptsChainOf, type ScriptsChain } from "../send/scriptsChain";
import { writeBackVariables } from "../send/scriptVariables";
import { sendLogged } from "../send/sendLogged";
import { useCookies } from "../stores/cookies";
import { useSettings } from "../stores/settings";
import { emptyReport, mergeReports } from "../stores/tabs";
import { answerChecksFor } from "./answerCheck";
import { rowVariables } from "./dataFile";
import type { StepLog } from "./stepLog";
import { stepFailed, type RunItem, type RunStep } from "./types";

export interface StepContext {
  log: StepLog;
  item: RunItem;
  iteration: number;
  iterationCount: number;
  row: Record<string, unknown>;
  environmentId: string | null;
  // The send in flight and the scripts running are registered under these.
  setExecId(execId: string | null): void;
  scriptKey: string;
  cancelled(): boolean;
  startWorker?: () => SandboxWorker;
}

export interface StepOutcome {
  failed: boolean;
  // undefined: no jump asked; null: stop the run.
  next: string | null | undefined;
}

interface Going {
  context: StepContext;
  index: number;
  collectionId: string;
  parentId: string | null;
  chain: ScriptsChain;
  request: RequestData;
  // The method and URL as saved, before any script changed them.
  saved: Pick<RequestData, "method" | "url">;
  local: Record<string, string>;
  next: string | null | undefined;
}

const internalError = (error: unknown): SendError => ({ ...toSendError(error), kind: "internal" });

const patch = (going: Going, change: Partial<RunStep>) => going.context.log.patch(going.index, change);

const mergeInto = (going: Going, result: ScriptResult) =>
  patch(going, { scripts: mergeReports(going.context.log.step(going.index).scripts, reportOf(result)) });

function phase(going: Going, event: "prerequest" | "test"): Omit<PhaseInput, "response" | "cookies"> {
  const { context } = going;
  return {
    event,
    scripts: going.chain[event],
    collectionId: going.collectionId,
    environmentId: context.environmentId,
    local: going.local,
    request: going.request,
    info: { requestName: context.item.name, requestId: context.item.id },
    from: { name: context.item.name, run: { iteration: context.iteration, iterations: context.iterationCount } },
    key: context.scriptKey,
    run: { iteration: context.iteration, iterationCount: context.iterationCount, data: context.row },
    startWorker: context.startWorker,
  };
}

const buildTarget = (going: Going) => ({
  collectionId: going.collectionId,
  parentId: going.parentId,
  environmentId: going.context.environmentId,
  local: { ...rowVariables(going.context.row), ...going.local },
});

// Answers false when the step ended here (skipped or stopped).
async function preRequest(going: Going): Promise<boolean> {
  if (going.chain.prerequest.length === 0) return true;
  const built = builtForSend(going.request, buildTarget(going), "");
  const cookies = await scriptCookies("request" in built ? String(built.request.url) : going.request.url);
  const { result, before } = await runPhase({ ...phase(going, "prerequest"), response: null, cookies });
  mergeInto(going, result);
  if (result.cancelled || going.context.cancelled()) return false;
  await writeBackVariables(before, result.variables, going.collectionId, going.context.environmentId);
  going.local = result.variables.local;
  going.request = result.request;
  if (result.next !== undefined) going.next = result.next;
  if (result.skipped) {
    patch(going, { state: "skipped" });
    return false;
  }
  return true;
}

async function tests(going: Going, meta: ResponseMeta, body: string): Promise<void> {
  if (going.chain.test.length === 0) return;
  const cookies = await scriptCookies(meta.url, meta);
  const { result, before } = await runPhase({ ...phase(going, "test"), response: scriptResponse(meta, body), cookies });
  mergeInto(going, result);
  if (result.cancelled) return;
  await writeBackVariables(before, result.variables, going.collectionId, going.context.environmentId);
  if (result.next !== undefined) going.next = result.next;
}

// The tests, then the checks of the answer (the OpenAPI description's), over one body.
async function afterAnswer(going: Going, meta: ResponseMeta): Promise<void> {
  const checks = await answerChecksFor(going.collectionId, going.saved.method, going.saved.url);
  if (going.chain.test.length === 0 && checks.length === 0) return;
  const body = await responseText(meta).catch(() => "");
  await tests(going, meta, body);
  for (const check of checks) {
    if (going.context.cancelled()) return;
    const result = await check(meta, body).catch(() => null);
    const scripts = going.context.log.step(going.index).scripts;
    if (result) patch(going, { scripts: { ...scripts, tests: [...scripts.tests, result] } });
  }
}

async function transfer(going: Going): Promise<ResponseMeta | null> {
  const execId = crypto.randomUUID();
  const built = builtForSend(going.request, buildTarget(going), execId);
  if ("problem" in built) {
    patch(going, { state: "error", error: { kind: "url", message: built.problem, timings: null, log: [], historyId: null } });
    return null;
  }
  patch(going, { method: String(built.request.method), url: String(built.request.url) });
  if (going.context.cancelled()) return null;
  going.context.setExecId(execId);
  try {
    const meta = await sendLogged(built.request, null, phase(going, "test").from);
    if (meta.jar && (meta.jar.saved > 0 || meta.jar.removed > 0)) void useCookies.getState().load().catch(() => {});
    return meta;
  } catch (error) {
    patch(going, { state: "error", error: toSendError(error) });
    return null;
  } finally {
    going.context.setExecId(null);
  }
}

const failedNow = (going: Going) => stepFailed(going.context.log.step(going.index));

export async function runStep(context: StepContext): Promise<StepOutcome> {
  const { item } = context;
  const index = context.log.add({
    key: crypto.randomUUID(),
    iteration: context.iteration,
    itemId: item.id,
    name: item.name,
    location: item.location,
    method: item.method,
    url: "",
    state: "running",
    scripts: emptyReport(),
  });
  let record;
  try {
    record = await coreApi().getRequest(item.id);
  } catch (error) {
    context.log.patch(index, { state: "error", error: internalError(error) });
    return { failed: true, next: undefined };
  }
  const request = normaliseRequestDocument(record.data) as RequestData;
  const chain = useSettings.getState().scripts ? scriptsChainOf(record.collectionId, record.parentId, request.scripts) : { prerequest: [], test: [] };
  const saved = { method: request.method || "GET", url: request.url ?? "" };
  const going: Going = { context, index, collectionId: record.collectionId, parentId: record.parentId, chain, request, saved, local: {}, next: undefined };
  // Skipped or stopped: neither counts as failed.
  if (!(await preRequest(going))) return { failed: false, next: going.next };
  const meta = await transfer(going);
  if (!meta) return { failed: !context.cancelled() && failedNow(going), next: going.next };
  if (!context.cancelled()) await afterAnswer(going, meta);
  patch(going, { state: "done", meta });
  return { failed: failedNow(going), next: going.next };
}
