// The listing as shown: unchanged runs folded around changes.
import type { Row } from "./types";

export const CONTEXT_ROWS = 3;
export const SHOWN_ROWS = 5000;

// `at`: the row's place in the listing.
export type Shown = { kind: "row"; row: Row; at: number } | { kind: "fold"; start: number; count: number };

export const quiet = (row: Row): boolean => row.kind === "same" || row.kind === "ignored";

// Runs of quiet rows keep 3 rows next to each change; a run is folded only when that hides 2 rows or more.
export function foldRows(rows: Row[], opened: ReadonlySet<number> = new Set()): Shown[] {
  const shown: Shown[] = [];
  let index = 0;
  while (index < rows.length) {
    if (!quiet(rows[index])) {
      shown.push({ kind: "row", row: rows[index], at: index });
      index += 1;
      continue;
    }
    const start = index;
    while (index < rows.length && quiet(rows[index])) index += 1;
    const keepBefore = start === 0 ? 0 : CONTEXT_ROWS;
    const keepAfter = index === rows.length ? 0 : CONTEXT_ROWS;
    const hidden = index - start - keepBefore - keepAfter;
    if (hidden < 2 || opened.has(start + keepBefore)) {
      for (let at = start; at < index; at += 1) shown.push({ kind: "row", row: rows[at], at });
      continue;
    }
    for (let at = start; at < start + keepBefore; at += 1) shown.push({ kind: "row", row: rows[at], at });
    shown.push({ kind: "fold", start: start + keepBefore, count: hidden });
    for (let at = index - keepAfter; at < index; at += 1) shown.push({ kind: "row", row: rows[at], at });
  }
  return shown;
}
