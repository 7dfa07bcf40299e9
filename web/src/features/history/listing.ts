// The history list as shown: the filter and the grouping by day.
import type { HistoryEntry } from "../../core/contract";
import { dayLabel } from "../../i18n";

export function filterEntries(entries: HistoryEntry[], filter: string): HistoryEntry[] {
  const wanted = filter.trim().toLowerCase();
  if (!wanted) return entries;
  return entries.filter((entry) => [entry.method, entry.url, entry.name ?? "", entry.status ?? ""].join(" ").toLowerCase().includes(wanted));
}

export interface DayGroup {
  label: string;
  entries: HistoryEntry[];
}

// Consecutive entries of one day share a group, in the core's order (newest first).
export function groupByDay(entries: HistoryEntry[], now = new Date()): DayGroup[] {
  const groups: DayGroup[] = [];
  for (const entry of entries) {
    const label = dayLabel(entry.createdAt, now);
    const last = groups.at(-1);
    if (last?.label === label) last.entries.push(entry);
    else groups.push({ label, entries: [entry] });
  }
  return groups;
}

export const withoutScheme = (url: string): string => url.replace(/^[a-z][a-z0-9+.-]*:\/\//i, "");
