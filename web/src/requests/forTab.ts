// Every send, copy and preview of a tab builds its draft here, with the tab's
// scope, its place's auth chain and the current settings.
import { useCookies } from "../stores/cookies";
import { useSettings } from "../stores/settings";
import type { RequestTab } from "../stores/tabs";
import { scopeFor, type VariableScope } from "../variables";
import { buildRequest } from "./build";
import type { BuildOptions, BuiltRequest } from "./built";
import { authChainOf } from "./chains";
import { normaliseRequestDocument } from "./document";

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

export function buildForTab(tab: Pick<RequestTab, "draft" | "collectionId" | "parentId">, local: Record<string, string> | null = null, environmentId?: string | null): BuiltRequest & { scope: VariableScope } {
  const scope = scopeFor(tab.collectionId, local, environmentId);
  const built = buildRequest(normaliseRequestDocument(tab.draft), scope, authChainOf(tab.collectionId, tab.parentId), buildOptions());
  return { ...built, scope };
}
