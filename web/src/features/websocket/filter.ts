// The socket entries the log's direction filter and search keep.
import type { SocketEntry } from "./session";

export type Direction = "all" | "sent" | "received";

function searchedText(entry: SocketEntry): string {
  if (entry.type === "message") return (entry.binary ? entry.head : entry.text) ?? "";
  if (entry.type === "error") return entry.message;
  if (entry.type === "closed") return entry.reason;
  return "";
}

export function visibleEntries(entries: SocketEntry[], direction: Direction, query: string): SocketEntry[] {
  const needle = query.trim().toLowerCase();
  return entries.filter((entry) => {
    if (direction !== "all" && (entry.type !== "message" || entry.out !== (direction === "sent"))) return false;
    return !needle || searchedText(entry).toLowerCase().includes(needle);
  });
}
