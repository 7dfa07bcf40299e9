// Copy as cURL and the request Copy as code writes, for the active request tab.
import { errorText } from "../../core/errors";
import { normaliseRequestDocument } from "../../requests/document";
import { authChainOf } from "../../requests/chains";
import { buildOptions, sendScope } from "../../send/build";
import { activeTab, useTabs } from "../../stores/tabs";
import type { RequestTab } from "../../stores/tabs";
import { useUi } from "../../stores/ui";
import { useWorkspace } from "../../stores/workspace";
import { translate } from "../../i18n";
import { copyText } from "../../ui/clipboard";
import type { CodeRequest } from "./codeRequest";
import { curl } from "./generators/curl";
import { shareableRequest } from "./shareable";

export function activeRequestTab(): RequestTab | null {
  const tab = activeTab(useTabs.getState());
  if (tab?.kind !== "request" || (tab.draft as { protocol?: string }).protocol === "websocket") return null;
  return tab;
}

export function requestTab(tabId: string): RequestTab | null {
  const tab = useTabs.getState().tabs.find((entry) => entry.id === tabId);
  return tab?.kind === "request" ? tab : null;
}

export function codeRequestFor(tab: RequestTab, withSecrets: boolean): CodeRequest {
  const scope = sendScope(tab.collectionId, useWorkspace.getState().activeEnvId, {});
  return shareableRequest(normaliseRequestDocument(tab.draft), scope, authChainOf(tab.collectionId, tab.parentId), buildOptions(), withSecrets);
}

// One step, so no box to tick: secret values are left out.
export async function copyAsCurl(tab: RequestTab): Promise<void> {
  try {
    await copyText(curl(codeRequestFor(tab, false)));
    useUi.getState().toast(translate("Copied as cURL"), "success");
  } catch (error) {
    useUi.getState().toast(translate("Cannot copy: {error}", { error: errorText(error) }), "error");
  }
}
