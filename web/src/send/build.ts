// The wire request of a send: the tab's build with the send's variables, checked
// for an empty URL; and the request of a script's pm.sendRequest.
import type { HttpRequest, RequestData } from "../core/contract";
import { buildForTab, buildOptions } from "../requests/forTab";
import { buildScriptRequest, type SimpleRequest } from "../requests/scriptRequest";
import { urlProblem } from "../requests/urlProblem";
import type { ScriptSendRequest } from "../scripts";

export interface SendTarget {
  collectionId: string | null;
  parentId: string | null;
  environmentId: string | null;
  local: Record<string, string>;
}

// The request with its execId, or the URL check's text when it comes out empty.
export function builtForSend(draft: RequestData, target: SendTarget, execId: string): { request: HttpRequest } | { problem: string } {
  const { scope, request } = buildForTab({ draft, collectionId: target.collectionId, parentId: target.parentId }, target.local, target.environmentId);
  const problem = urlProblem(draft.url, request.url, scope, false);
  if (problem) return { problem };
  return { request: { ...request, execId } };
}

// pm.sendRequest's request: nothing inherited, nothing resolved.
export function scriptWireRequest(request: ScriptSendRequest, execId: string): HttpRequest {
  return { ...buildScriptRequest(request as SimpleRequest, buildOptions()).request, execId };
}
