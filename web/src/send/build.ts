// The wire request of a send, built by the request builder from the draft, the
// tab's place in the tree, the variables of the send and the settings.
import type { HttpRequest, RequestData } from "../core/contract";
import { buildRequest } from "../requests/build";
import type { BuildOptions } from "../requests/built";
import { authChainOf } from "../requests/chains";
import { normaliseRequestDocument } from "../requests/document";
import { buildScriptRequest, type SimpleRequest } from "../requests/scriptRequest";
import { urlProblem } from "../requests/urlProblem";
import type { ScriptSendRequest } from "../scripts";
import { useCookies } from "../stores/cookies";
import { useSettings } from "../stores/settings";
import { useVault } from "../stores/vault";
import { useWorkspace } from "../stores/workspace";
import { buildScope, type VariableScope } from "../variables";

export function buildOptions(): BuildOptions {
  const settings = useSettings.getState();
  return {
    followRedirects: settings.followRedirects,
    verifyTls: settings.verifyTls,
    timeoutMs: settings.timeoutMs,
    httpVersion: settings.httpVersion,
    cookies: settings.cookies,
    userAgent: settings.userAgent,
    jar: useCookies.getState().cookies,
  };
}

export function sendScope(collectionId: string | null, environmentId: string | null, local: Record<string, string>): VariableScope {
  const { environments, collections, globals } = useWorkspace.getState();
  const collection = collectionId ? collections[collectionId] : undefined;
  return buildScope({
    local,
    environment: environments.find((entry) => entry.id === environmentId) ?? null,
    collection: collection ? { id: collection.id, name: collection.name, variables: collection.data?.variables } : null,
    globals,
    vault: useVault.getState().secrets,
  });
}

export interface SendTarget {
  collectionId: string | null;
  parentId: string | null;
  environmentId: string | null;
  local: Record<string, string>;
}

// The request with its execId, or the URL check's text when it comes out empty.
export function builtForSend(draft: RequestData, target: SendTarget, execId: string): { request: HttpRequest } | { problem: string } {
  const scope = sendScope(target.collectionId, target.environmentId, target.local);
  const built = buildRequest(normaliseRequestDocument(draft), scope, authChainOf(target.collectionId, target.parentId), buildOptions());
  const problem = urlProblem(draft.url, built.request.url, scope, false);
  if (problem) return { problem };
  return { request: { ...built.request, execId } };
}

// pm.sendRequest's request: nothing inherited, nothing resolved.
export function scriptWireRequest(request: ScriptSendRequest, execId: string): HttpRequest {
  return { ...buildScriptRequest(request as SimpleRequest, buildOptions()).request, execId };
}
