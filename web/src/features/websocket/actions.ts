// The WebSocket actions of a request tab: connect with the draft's URL, headers and
// settings, send the composer's message, close, and the composer's own state.
import type { SavedMessage } from "../../core/documents";
import { buildForTab, normaliseRequestDocument, urlProblem, type RequestDocument } from "../../requests";
import { translate } from "../../i18n";
import { useSettings } from "../../stores/settings";
import { editDraft, patchTab, useTabs, type RequestTab } from "../../stores/tabs";
import { useUi } from "../../stores/ui";
import { scopeFor } from "../../variables";
import type { ComposeFormat } from "./compose";
import { useSockets, type SocketTarget } from "./store";

export interface Compose {
  body: string;
  format: ComposeFormat;
}

export type { SavedMessage };

const socketTab = (tabId: string): RequestTab | undefined => {
  const tab = useTabs.getState().tabs.find((entry) => entry.id === tabId);
  return tab?.kind === "request" ? tab : undefined;
};

export const composeOf = (tab: RequestTab): Compose => ({ body: "", format: "text", ...((tab as { wsCompose?: Partial<Compose> }).wsCompose ?? {}) });

export function setCompose(tabId: string, change: Partial<Compose>): void {
  const tab = socketTab(tabId);
  if (tab) patchTab(tabId, { wsCompose: { ...composeOf(tab), ...change } } as Partial<RequestTab>);
}

export const savedMessagesOf = (request: RequestDocument): SavedMessage[] => (Array.isArray(request.messages) ? request.messages : []);

export function changeSavedMessages(tabId: string, change: (messages: SavedMessage[]) => SavedMessage[]): void {
  editDraft(tabId, (draft) => ({ ...draft, messages: change(savedMessagesOf(normaliseRequestDocument(draft))) }));
}

// The handshake's request: GET without a body, the draft's headers, auth and variables.
function socketTarget(tab: RequestTab): SocketTarget | { problem: string } {
  const draft = normaliseRequestDocument(tab.draft);
  const built = buildForTab({ ...tab, draft: { ...draft, method: "GET", body: { ...draft.body, mode: "none" } } });
  const problem = urlProblem(draft.url, built.request.url, built.scope, true);
  if (problem) return { problem };
  const strict = draft.settings.strictSsl;
  const settings = useSettings.getState();
  return {
    url: built.request.url,
    headers: built.request.headers,
    verifyTls: typeof strict === "boolean" ? strict : settings.verifyTls,
    timeoutMs: settings.timeoutMs,
  };
}

const isLive = (tabId: string) => {
  const status = useSockets.getState().sessions[tabId]?.status;
  return status === "open" || status === "connecting" || status === "closing";
};

export function connectSocket(tabId: string): void {
  const tab = socketTab(tabId);
  if (!tab || isLive(tabId)) return;
  if (!normaliseRequestDocument(tab.draft).url.trim()) {
    useUi.getState().toast(translate("Enter a URL first"), "error");
    return;
  }
  const target = socketTarget(tab);
  if ("problem" in target) useSockets.getState().refuse(tabId, target.problem);
  else void useSockets.getState().connect(tabId, target);
}

export async function sendSocketMessage(tabId: string): Promise<void> {
  const tab = socketTab(tabId);
  if (!tab) return;
  const { body, format } = composeOf(tab);
  const text = scopeFor(tab.collectionId).resolve(body);
  await useSockets.getState().send(tabId, text, format);
}

export function closeSocket(tabId: string, code: number | null = null, reason: string | null = null): void {
  void useSockets.getState().close(tabId, code, reason);
}

// Enter or the "send" command: connects while not connected, else sends.
export function socketSendCommand(tabId: string): void {
  const status = useSockets.getState().sessions[tabId]?.status;
  if (status === "open") void sendSocketMessage(tabId);
  else if (!isLive(tabId)) connectSocket(tabId);
}
