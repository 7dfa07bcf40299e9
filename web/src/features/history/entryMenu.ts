// "Compare with the open response": offered when the active tab is a request with a done
// answer and the entry has a status and is not that answer's own. The comparison
// feature takes it up by the name of its request.
import type { HistoryEntry } from "../../core/contract";
import { translate } from "../../i18n";
import { activeTab, useTabs, type TabResponse } from "../../stores/tabs";
import { useUi, type MenuItem } from "../../stores/ui";

export const compareRequest = "compareWithHistory";

export function historyEntryMenu(entry: HistoryEntry): MenuItem[] {
  const state = useTabs.getState();
  const tab = activeTab(state);
  if (tab?.kind !== "request" || entry.status === null) return [];
  const response = state.responses[tab.id] as TabResponse | undefined;
  if (response?.status !== "done" || response.meta.historyId === entry.id) return [];
  return [
    {
      label: translate("Compare with the open response"),
      onSelect: () => useUi.getState().openDialog(compareRequest, { tabId: tab.id, historyId: entry.id, at: entry.createdAt }),
    },
  ];
}
