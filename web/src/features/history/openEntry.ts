// Opens a history entry: the tab that shows it, else a new tab with its request and answer.
import { coreApi } from "../../core/current";
import { errorText } from "../../core/errors";
import type { HistoryDetail, ResponseMeta } from "../../core/contract";
import { translate } from "../../i18n";
import { activeTab, normaliseRequest, useTabs, type RequestTab, type TabResponse } from "../../stores/tabs";
import { useUi } from "../../stores/ui";
import { useWorkspace } from "../../stores/workspace";
import { withoutScheme } from "./listing";
import { useHistory } from "./store";

function tabShowing(historyId: number): RequestTab | undefined {
  const state = useTabs.getState();
  const active = activeTab(state);
  if (active?.kind === "request" && active.lastHistoryId === historyId) return active;
  return state.tabs.find((tab): tab is RequestTab => tab.kind === "request" && tab.lastHistoryId === historyId);
}

function responseOf(detail: HistoryDetail, historyId: number): TabResponse | null {
  const meta = detail.response as ResponseMeta | null;
  if (meta) return { status: "done", meta: { ...meta, historyId }, restored: true };
  if (detail.entry.error === null) return null;
  return { status: "error", error: { kind: "network", message: detail.entry.error, timings: null, log: [], historyId } };
}

function addTab(detail: HistoryDetail, historyId: number) {
  const draft = normaliseRequest(detail.request);
  const item = detail.entry.itemId ? useWorkspace.getState().items[detail.entry.itemId] : undefined;
  const name = detail.entry.name || withoutScheme(detail.entry.url);
  const id = crypto.randomUUID();
  const meta = detail.response as ResponseMeta | null;
  useTabs.getState().add({
    kind: "request",
    id,
    preview: false,
    name,
    savedName: name,
    itemId: null,
    collectionId: item?.collectionId ?? null,
    parentId: item?.parentId ?? null,
    loading: false,
    lastHistoryId: historyId,
    lastExecId: meta?.execId ?? null,
    panel: null,
    changedOnDisk: false,
    changedByAgent: false,
    draft,
    saved: draft,
  });
  const response = responseOf(detail, historyId);
  if (response) useTabs.getState().setResponse(id, response);
}

export async function openHistoryEntry(historyId: number, { newTab = false }: { newTab?: boolean } = {}): Promise<void> {
  const shown = newTab ? undefined : tabShowing(historyId);
  if (shown) {
    useTabs.getState().activate(shown.id);
    return;
  }
  const history = useHistory.getState();
  if (history.opening.includes(historyId)) return;
  history.beginOpening(historyId);
  try {
    addTab(await coreApi().historyGet(historyId), historyId);
  } catch (error) {
    useUi.getState().toast(translate("Cannot open the history entry: {error}", { error: errorText(error) }), "error");
  } finally {
    useHistory.getState().endOpening(historyId);
  }
}
