// One request's road from a tab's Send to the answer in that tab: pre-request
// scripts, the send through the core with its history input, then the tests.
import { coreApi } from "../core/current";
import { toSendError } from "../core/api";
import type { RequestData, ResponseMeta, StreamEvent } from "../core/contract";
import { translate } from "../i18n";
import { cancelScripts } from "../scripts";
import { useCookies } from "../stores/cookies";
import { useSettings } from "../stores/settings";
import { useStreams } from "../stores/streams";
import { emptyReport, mergeReports, useTabs, type RequestTab, type ScriptReport, type TabResponse } from "../stores/tabs";
import { useUi } from "../stores/ui";
import { useWorkspace } from "../stores/workspace";
import { reportOf, runPhase, type PhaseInput } from "./scriptPhase";
import { responseText, scriptCookies, scriptResponse } from "./scriptIo";
import { scriptsChainOf, type ScriptsChain } from "./scriptsChain";
import { writeBackVariables } from "./scriptVariables";
import { sendLogged } from "./sendLogged";
import { builtForSend } from "./build";

const requestTab = (tabId: string): RequestTab | undefined => {
  const tab = useTabs.getState().tabs.find((t) => t.id === tabId);
  return tab?.kind === "request" ? tab : undefined;
};

const responseOf = (tabId: string) => useTabs.getState().responses[tabId] as TabResponse | undefined;

// A send goes on only while the tab still waits for this execId.
const isCurrent = (tabId: string, execId: string) => {
  const response = responseOf(tabId);
  return response?.status === "loading" && response.execId === execId;
};

const setResponse = (tabId: string, response: TabResponse) => useTabs.getState().setResponse(tabId, response);
const patchRequestTab = (tabId: string, change: Partial<RequestTab>) => useTabs.getState().patch(tabId, change);

export function cancelTab(tabId: string): void {
  const response = responseOf(tabId);
  if (response?.status !== "loading") return;
  cancelScripts(response.execId);
  void coreApi().cancelRequest(response.execId).catch(() => {});
}

function startLoading(tab: RequestTab): string {
  const execId = crypto.randomUUID();
  setResponse(tab.id, { status: "loading", execId, startedAt: Date.now() });
  const example = (tab as { example?: unknown }).example;
  if (tab.preview || example) patchRequestTab(tab.id, { preview: false, example: null } as Partial<RequestTab>);
  return execId;
}

// Batches count only while the stream store still holds this send for the tab.
function streamHandler(tabId: string, execId: string) {
  let first = true;
  useStreams.getState().start(tabId, execId);
  return (events: StreamEvent[]) => {
    if (useStreams.getState().ofTab[tabId] !== execId) return;
    if (first) patchRequestTab(tabId, { responsePanel: "events" });
    first = false;
    useStreams.getState().add(tabId, execId, events);
  };
}

// What one send carries from step to step.
interface Send {
  tabId: string;
  execId: string;
  tab: RequestTab;
  environmentId: string | null;
  chain: ScriptsChain;
  report: ScriptReport | undefined;
  local: Record<string, string>;
  request: RequestData;
}

const targetOf = (send: Send) => ({ collectionId: send.tab.collectionId, parentId: send.tab.parentId, environmentId: send.environmentId, local: send.local });

const phaseInput = (send: Send, event: "prerequest" | "test"): Omit<PhaseInput, "response" | "cookies"> => ({
  event,
  scripts: send.chain[event],
  collectionId: send.tab.collectionId,
  environmentId: send.environmentId,
  local: send.local,
  request: send.request,
  info: { requestName: send.tab.name, requestId: send.tab.itemId ?? "" },
  from: { name: send.tab.name },
});

// Answers whether the request is to be sent.
async function preRequestPhase(send: Send): Promise<boolean> {
  if (send.chain.prerequest.length === 0) return true;
  const built = builtForSend(send.request, targetOf(send), send.execId);
  const cookies = await scriptCookies("request" in built ? String(built.request.url) : send.request.url);
  const { result, before } = await runPhase({ ...phaseInput(send, "prerequest"), response: null, cookies, key: send.execId });
  if (!isCurrent(send.tabId, send.execId)) return false;
  const report = mergeReports(send.report ?? emptyReport(), reportOf(result));
  if (result.cancelled) {
    setResponse(send.tabId, { status: "error", error: { kind: "cancelled", message: translate("Request cancelled"), timings: null, log: [], historyId: null }, scripts: report });
    return false;
  }
  send.report = report;
  await writeBackVariables(before, result.variables, send.tab.collectionId, send.environmentId);
  if (!isCurrent(send.tabId, send.execId)) return false;
  if (result.skipped) {
    setResponse(send.tabId, { status: "error", error: { kind: "skipped", message: "", timings: null, log: [], historyId: null }, scripts: report });
    return false;
  }
  send.local = result.variables.local;
  send.request = result.request;
  return true;
}

async function testPhase(send: Send, meta: ResponseMeta): Promise<void> {
  const body = await responseText(meta).catch(() => "");
  const cookies = await scriptCookies(meta.url, meta);
  const { result, before } = await runPhase({ ...phaseInput(send, "test"), response: scriptResponse(meta, body), cookies });
  await writeBackVariables(before, result.variables, send.tab.collectionId, send.environmentId);
  const report = mergeReports(send.report ?? emptyReport(), reportOf(result));
  const response = responseOf(send.tabId);
  if (response?.status === "done" && response.meta.execId === send.execId) setResponse(send.tabId, { ...response, scripts: { ...report, running: false } });
}

async function transfer(send: Send, saveTo: string | undefined, draft: RequestData): Promise<ResponseMeta | null> {
  const built = builtForSend(send.request, targetOf(send), send.execId);
  if ("problem" in built) {
    setResponse(send.tabId, { status: "error", error: { kind: "url", message: built.problem, timings: null, log: [], historyId: null }, ...(send.report ? { scripts: send.report } : {}) });
    return null;
  }
  const request = { ...built.request, ...(saveTo ? { saveTo } : {}) };
  const history = { itemId: send.tab.itemId, name: send.tab.name, request: draft };
  try {
    const meta = await sendLogged(request, history, { name: send.tab.name }, saveTo ? undefined : streamHandler(send.tabId, send.execId));
    if (meta.jar && (meta.jar.saved > 0 || meta.jar.removed > 0)) void useCookies.getState().load().catch(() => {});
    if (!isCurrent(send.tabId, send.execId)) return null;
    const testing = send.report !== undefined && send.chain.test.length > 0;
    setResponse(send.tabId, { status: "done", meta, ...(send.report ? { scripts: { ...send.report, running: testing } } : {}) });
    patchRequestTab(send.tabId, { lastExecId: send.execId, lastHistoryId: meta.historyId });
    tellHistoryNotKept(meta.historyError);
    return testing ? meta : null;
  } catch (error) {
    if (!isCurrent(send.tabId, send.execId)) return null;
    const sendError = toSendError(error);
    setResponse(send.tabId, { status: "error", error: sendError, ...(send.report ? { scripts: send.report } : {}) });
    patchRequestTab(send.tabId, { lastExecId: null, lastHistoryId: sendError.historyId });
    tellHistoryNotKept(sendError.historyError);
    return null;
  } finally {
    useUi.getState().set({ historyVersion: Date.now() });
  }
}

// A send the core could not write into the history (a full disk) says so.
function tellHistoryNotKept(error: string | undefined) {
  if (error) useUi.getState().toast(translate("Sent, but not kept in history: {error}", { error }), "error", 10000);
}

export async function sendTab(tabId: string, { saveTo }: { saveTo?: string } = {}): Promise<void> {
  const tab = requestTab(tabId);
  if (!tab || tab.loading) return;
  const draft = tab.draft;
  if (!draft.url.trim()) {
    useUi.getState().toast(translate("Enter a URL first"), "error");
    useUi.getState().set({ focusUrl: Date.now() });
    return;
  }
  cancelTab(tabId);
  const execId = startLoading(tab);
  const chain = useSettings.getState().scripts ? scriptsChainOf(tab.collectionId, tab.parentId, draft.scripts) : { prerequest: [], test: [] };
  const hasScripts = chain.prerequest.length > 0 || chain.test.length > 0;
  const send: Send = { tabId, execId, tab, environmentId: useWorkspace.getState().activeEnvId, chain, report: hasScripts ? emptyReport() : undefined, local: {}, request: draft };
  if (!(await preRequestPhase(send))) return;
  const meta = await transfer(send, saveTo, draft);
  if (meta) await testPhase(send, meta);
}

// The last path segment of the address, decoded; "response" without one.
export function proposedFileName(url: string): string {
  try {
    const segments = new URL(url).pathname.split("/").filter((segment) => segment !== "");
    const last = segments.at(-1);
    return last ? decodeURIComponent(last) : "response";
  } catch {
    return "response";
  }
}

export async function saveResponseTo(tabId: string): Promise<void> {
  const tab = requestTab(tabId);
  if (!tab) return;
  const path = await coreApi().pickSavePath({ title: translate("Save the response to"), defaultPath: proposedFileName(tab.draft.url.trim()) });
  if (path) await sendTab(tabId, { saveTo: path });
}
