// The tab's request sent again in another environment, without history and without
// tests: its pre-request scripts run first (their variable changes are kept), then the
// logged send; the answer becomes the other side of the comparison.
import { toSendError } from "../../core/api";
import { coreApi } from "../../core/current";
import type { RequestData, ResponseMeta } from "../../core/contract";
import { translate } from "../../i18n";
import { cancelScripts } from "../../scripts";
import { builtForSend } from "../../send/build";
import { responseText } from "../../send/scriptIo";
import { runPhase } from "../../send/scriptPhase";
import { scriptsChainOf } from "../../send/scriptsChain";
import { writeBackVariables } from "../../send/scriptVariables";
import { sendLogged } from "../../send/sendLogged";
import { useCookies } from "../../stores/cookies";
import { useSettings } from "../../stores/settings";
import type { RequestTab } from "../../stores/tabs";
import { writtenBody, type OtherResponse } from "./compared";

export class SendStopped extends Error {
  constructor(readonly kind: "cancelled" | "skipped") {
    super(kind);
  }
}

async function scriptedRequest(tab: RequestTab, environmentId: string | null, execId: string): Promise<{ request: RequestData; local: Record<string, string> }> {
  const draft = tab.draft;
  const chain = useSettings.getState().scripts ? scriptsChainOf(tab.collectionId, tab.parentId, draft.scripts) : { prerequest: [], test: [] };
  if (chain.prerequest.length === 0) return { request: draft, local: {} };
  const { result, before } = await runPhase({
    event: "prerequest",
    scripts: chain.prerequest,
    collectionId: tab.collectionId,
    environmentId,
    local: {},
    request: draft,
    response: null,
    info: { requestName: tab.name, requestId: tab.itemId ?? "" },
    cookies: [],
    key: execId,
    from: { name: tab.name },
  });
  if (result.cancelled) throw new SendStopped("cancelled");
  await writeBackVariables(before, result.variables, tab.collectionId, environmentId);
  if (result.skipped) throw new SendStopped("skipped");
  return { request: result.request, local: result.variables.local };
}

async function bodyOf(meta: ResponseMeta): Promise<Pick<OtherResponse, "body" | "noBody">> {
  if (meta.bodyKind === "image" || meta.bodyKind === "binary") return { body: null, noBody: "binary" };
  return responseText(meta).then(
    (body) => ({ body }),
    () => ({ body: null, noBody: "notKept" as const }),
  );
}

export async function sendInEnvironment(tab: RequestTab, environmentId: string | null, execId: string): Promise<OtherResponse> {
  const { request, local } = await scriptedRequest(tab, environmentId, execId);
  const built = builtForSend(request, { collectionId: tab.collectionId, parentId: tab.parentId, environmentId, local }, execId);
  if ("problem" in built) throw { kind: "url", message: built.problem, timings: null, log: [], historyId: null };
  const meta = await sendLogged(built.request, null, { name: tab.name });
  if (meta.jar && (meta.jar.saved > 0 || meta.jar.removed > 0)) void useCookies.getState().load().catch(() => {});
  return {
    status: meta.status,
    statusText: meta.statusText,
    headers: meta.headers,
    ...(await bodyOf(meta)),
    bodyKind: meta.bodyKind,
    size: meta.bodySize,
    durationMs: meta.timings.total,
    timings: meta.timings,
    request: { method: String(built.request.method), url: String(built.request.url), headers: ((built.request.headers as { key: string; value: string }[] | undefined) ?? []).map((header) => [header.key, header.value]), body: writtenBody(request), bodyNote: "sent" },
    at: Date.now(),
    key: `${execId}|`,
  };
}

export function cancelEnvironmentSend(execId: string): void {
  cancelScripts(execId);
  void coreApi()
    .cancelRequest(execId)
    .catch(() => {});
}

// The text of a failed send in another environment.
export function sendFailure(error: unknown): string {
  if (error instanceof SendStopped) return error.kind === "cancelled" ? translate("Cancelled") : translate("skipped");
  const sendError = toSendError(error);
  if (sendError.kind === "cancelled") return translate("Cancelled");
  return sendError.message || sendError.kind;
}
