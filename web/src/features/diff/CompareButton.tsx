// The compare button of a done response: earlier answers of the same request and its
// saved examples. A history entry's menu asks for a comparison by this feature's name.
import { useEffect, type MouseEvent } from "react";
import { coreApi } from "../../core/current";
import type { ExampleRow, HistoryEntry } from "../../core/contract";
import { dateTimeShort, formatDuration, t } from "../../i18n";
import { useTabs, type RequestTab, type TabResponse } from "../../stores/tabs";
import { useUi, type MenuItem } from "../../stores/ui";
import { useWorkspace } from "../../stores/workspace";
import type { ResponseToolProps } from "../../ui/feature";
import { useCompare } from "./compareStore";

export const compareRequest = "compareWithHistory";
const SHOWN_ENTRIES = 10;

// Entries of the same request: its item when saved, else the same method and URL as this answer's own entry.
export function sameRequestEntries(entries: HistoryEntry[], itemId: string | null, ownId: number | null): HistoryEntry[] {
  const own = entries.find((entry) => entry.id === ownId);
  return entries.filter((entry) => {
    if (entry.id === ownId || entry.status === null) return false;
    if (itemId !== null) return entry.itemId === itemId;
    return entry.itemId === null && own !== undefined && entry.method === own.method && entry.url === own.url;
  });
}

const entryLabel = (entry: HistoryEntry) => [dateTimeShort(entry.createdAt), String(entry.status), entry.durationMs === null ? "—" : formatDuration(entry.durationMs)].join(" · ");
const exampleLabel = (example: ExampleRow) => (example.code === null ? example.name : `${example.code} · ${example.name}`);

// Earlier responses, then saved examples, then the other environments.
export async function openCompareMenu(event: MouseEvent<HTMLButtonElement>, tab: RequestTab, historyId: number | null) {
  const anchor = event.currentTarget.getBoundingClientRect();
  const [entries, examples] = await Promise.all([
    coreApi()
      .historyList(1000, null)
      .catch(() => [] as HistoryEntry[]),
    tab.itemId !== null && (tab.draft.examples ?? 0) > 0
      ? coreApi()
          .requestExamples(tab.itemId)
          .catch(() => [] as ExampleRow[])
      : Promise.resolve([] as ExampleRow[]),
  ]);
  const earlier = sameRequestEntries(entries, tab.itemId, historyId).slice(0, SHOWN_ENTRIES);
  const store = useCompare.getState();
  const items: MenuItem[] = [{ heading: t("Earlier responses") }];
  if (earlier.length === 0) items.push({ label: t("None in history yet"), disabled: true, onSelect: () => {} });
  for (const entry of earlier) items.push({ label: entryLabel(entry), onSelect: () => void store.compareWithHistory(tab.id, entry.id, entry.createdAt) });
  if (examples.length > 0) {
    items.push({ heading: t("Saved response examples") });
    for (const example of examples) items.push({ label: exampleLabel(example), onSelect: () => store.compareWithExample(tab.id, example) });
  }
  const { environments, activeEnvId } = useWorkspace.getState();
  const others = environments.filter((environment) => !environment.isGlobal && environment.id !== activeEnvId);
  if (others.length > 0 || activeEnvId !== null) {
    items.push({ heading: t("Send in another environment") });
    for (const environment of others) items.push({ label: environment.name, onSelect: () => void store.compareInEnvironment(tab, environment.id, environment.name) });
    if (activeEnvId !== null) items.push({ label: t("No environment"), onSelect: () => void store.compareInEnvironment(tab, null, "") });
  }
  useUi.getState().openMenu(anchor, items, { minWidth: 240, align: "right" });
}

export function CompareButton({ tab, meta }: ResponseToolProps) {
  return (
    <button type="button" title={t("Compare with another response")} aria-label={t("Compare with another response")} data-testid="compare-button" onClick={(event) => void openCompareMenu(event, tab, meta.historyId)}>
      ⇄
    </button>
  );
}

// Takes up "Compare with the open response" from the history list.
export function HistoryCompareRequest() {
  const asked = useUi((s) => s.dialogs[compareRequest] as { tabId: string; historyId: number; at: number } | undefined);
  useEffect(() => {
    if (!asked) return;
    useUi.getState().closeDialog(compareRequest);
    const response = useTabs.getState().responses[asked.tabId] as TabResponse | undefined;
    if (response?.status === "done") void useCompare.getState().compareWithHistory(asked.tabId, asked.historyId, asked.at);
  }, [asked]);
  return null;
}

// Closing a tab stops its comparison.
export function followClosedTabs(): () => void {
  return useTabs.subscribe((state) => {
    const open = new Set(state.tabs.map((tab) => tab.id));
    const compared = Object.keys(useCompare.getState().byTab);
    for (const tabId of compared) if (!open.has(tabId)) useCompare.getState().stopComparing(tabId);
  });
}
