// Which console entries the panel shows for its filter and search, and their texts.
import { t } from "../../i18n";
import { isProblem, type ConsoleEntry, type ConsoleFilter, type ConsoleSource } from "../../stores/console";
import { noticeText } from "../../scripts";

export function sourceLabel(from: ConsoleSource | undefined): string {
  if (!from) return "";
  let label = from.script ? t("pm.sendRequest from “{name}”", { name: from.name }) : from.name;
  if (from.agent) label = t("{name} · MCP", { name: label });
  if (from.run) label = t("{source} · run {n}/{count}", { source: label, n: from.run.iteration + 1, count: from.run.iterations });
  return label;
}

// The notice or error text an entry is searched and shown by.
export function summaryText(entry: ConsoleEntry): string {
  if (entry.type === "log") return entry.line.notice ? noticeText(entry.line.notice) : "";
  if (entry.type === "error") return entry.error.notice ? [noticeText(entry.error.notice), entry.error.message].filter(Boolean).join(" ") : entry.error.message;
  return entry.state === "error" ? (entry.error?.message ?? "") : "";
}

function searchTexts(entry: ConsoleEntry): string[] {
  const texts = [sourceLabel(entry.from), summaryText(entry)];
  if (entry.type === "request") {
    const meta = entry.meta;
    texts.push(entry.request.method, entry.request.url, String(meta?.status ?? ""), meta?.statusText ?? "", meta?.url ?? "", entry.error?.message ?? "");
  } else if (entry.type === "log") {
    texts.push(entry.line.text, entry.line.source);
  } else {
    texts.push(entry.error.message, entry.error.source);
  }
  return texts;
}

function passesFilter(entry: ConsoleEntry, filter: ConsoleFilter): boolean {
  switch (filter) {
    case "all":
      return true;
    case "requests":
      return entry.type === "request";
    case "logs":
      return entry.type !== "request";
    case "errors":
      return isProblem(entry);
  }
}

export function visibleEntries(entries: ConsoleEntry[], filter: ConsoleFilter, query: string): ConsoleEntry[] {
  const needle = query.trim().toLowerCase();
  return entries.filter(
    (entry) => passesFilter(entry, filter) && (needle === "" || searchTexts(entry).some((text) => text.toLowerCase().includes(needle))),
  );
}

export function badgeText(unseen: number): string {
  return unseen > 99 ? "99+" : String(unseen);
}
