// Copy as cURL and the request Copy as code writes, for a request tab or a saved request.
import { coreApi } from "../../core/current";
import { errorText } from "../../core/errors";
import { normaliseRequestDocument } from "../../requests/document";
import { authChainOf } from "../../requests/chains";
import { buildOptions } from "../../requests/forTab";
import { activeTab, useTabs } from "../../stores/tabs";
import type { RequestTab } from "../../stores/tabs";
import { useUi } from "../../stores/ui";
import { scopeFor } from "../../variables";
import { translate } from "../../i18n";
import { copyText } from "../../ui/clipboard";
import type { CodeRequest } from "./codeRequest";
import { curl } from "./generators/curl";
import { shareableRequest } from "./shareable";

export const copyCodeDialog = "copyCode";

// Opened for a request tab, or for a saved request (the sidebar's menu); `curl`
// copies that saved request as cURL at once, without the dialog.
export type CopyCodeTarget = { tabId: string } | { itemId: string; curl?: boolean };

export function activeRequestTab(): RequestTab | null {
  const tab = activeTab(useTabs.getState());
  if (tab?.kind !== "request" || tab.draft.protocol === "websocket") return null;
  return tab;
}

export function requestTab(tabId: string): RequestTab | null {
  const tab = useTabs.getState().tabs.find((entry) => entry.id === tabId);
  return tab?.kind === "request" ? tab : null;
}

// What a copy is made of: a request document and its place, for the inherited auth.
export interface CodeSource {
  draft: unknown;
  collectionId: string | null;
  parentId: string | null;
}

// A saved request as the core keeps it (the sidebar's menu copies those).
export async function savedRequestSource(itemId: string): Promise<CodeSource> {
  const record = await coreApi().getRequest(itemId);
  return { draft: record.data, collectionId: record.collectionId, parentId: record.parentId };
}

export function codeRequestFor(source: CodeSource, withSecrets: boolean): CodeRequest {
  const scope = scopeFor(source.collectionId);
  return shareableRequest(normaliseRequestDocument(source.draft), scope, authChainOf(source.collectionId, source.parentId), buildOptions(), withSecrets);
}

// One step, so no box to tick: secret values are left out.
export async function copyAsCurl(source: CodeSource | Promise<CodeSource>): Promise<void> {
  try {
    await copyText(curl(codeRequestFor(await source, false)));
    useUi.getState().toast(translate("Copied as cURL"), "success");
  } catch (error) {
    useUi.getState().toast(translate("Cannot copy: {error}", { error: errorText(error) }), "error");
  }
}
