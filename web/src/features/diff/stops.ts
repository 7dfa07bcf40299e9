// The stops of "Previous difference" and "Next difference": every differing row, line
// block and change, numbered in the order the view shows them.
import { quiet } from "./listing";
import type { Diff, Row } from "./types";

// For each row, the number of the block of changed rows it starts, else -1.
export function blockStarts(rows: Row[]): number[] {
  let blocks = 0;
  return rows.map((row, at) => (!quiet(row) && (at === 0 || quiet(rows[at - 1])) ? blocks++ : -1));
}

export const blockCount = (rows: Row[]): number => blockStarts(rows).filter((block) => block >= 0).length;

// The stops of a body: its changes as listed, or the blocks of its listing.
export const diffStops = (diff: Diff, listing: boolean): number => (diff.kind === "text" || listing ? blockCount(diff.rows) : diff.changes.length);

// The differences a badge counts: changes with those beyond the list, or changed lines.
export const diffCount = (diff: Diff): number => (diff.kind === "json" ? diff.changes.length + diff.more : diff.changed);

// The stop after (or before) the current one, wrapping around; the first step picks an end.
export function nextStop(current: number | null, count: number, step: 1 | -1): number | null {
  if (count === 0) return null;
  if (current === null) return step === 1 ? 0 : count - 1;
  return (current + step + count) % count;
}
