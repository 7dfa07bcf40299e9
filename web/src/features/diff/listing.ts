// The listing as shown: unchanged runs folded around changes.
import type { Row } from "./types";

export const CONTEXT_ROWS = 3;
export const SHOWN_ROWS = 5000;

export type Shown = { kind: "row"; row: Row } | { kind: "fold"; start: number; count: number };

const quiet = (row: Row) => row.kind === "same" || row.kind === "ignored";

// Runs of quiet rows keep 3 rows next to each change; a run is folded only when that hides 2 rows or more.
export function foldRows(rows: Row[], opened: ReadonlySet<number> = new Set()): Shown[] {
  const shown: Shown[] = [];
  let index = 0;
  while (index < rows.length) {
    if (!quiet(rows[index])) {
      shown.push({ kind: "row", row: rows[index++] });
      continue;
    }
    const start = index;
    while (index < rows.length && quiet(rows[index])) index += 1;
    const keepBefore = start === 0 ? 0 : CONTEXT_ROWS;
    const keepAfter = index === rows.length ? 0 : CONTEXT_ROWS;
    const hidden = index - start - keepBefore - keepAfter;
    if (hidden < 2 || opened.has(start + keepBefore)) {
      for (let at = start; at < index; at += 1) shown.push({ kind: "row", row: rows[at] });
      continue;
    }
    for (let at = start; at < start + keepBefore; at += 1) shown.push({ kind: "row", row: rows[at] });
    shown.push({ kind: "fold", start: start + keepBefore, count: hidden });
    for (let at = index - keepAfter; at < index; at += 1) shown.push({ kind: "row", row: rows[at] });
  }
  return shown;
}
