// Row edits of a key-value table: the trailing empty row that adds an entry,
// bulk text, search and the rows a later one of the same name overrides.
import type { KeyValue } from "../../../core/contract";

export interface Row extends KeyValue {
  secret?: boolean;
}

export const emptyRow = (): Row => ({ key: "", value: "", enabled: true });

export function changeRow<T extends Row>(rows: T[], index: number, change: Partial<T>): T[] {
  if (index >= rows.length) return [...rows, { ...emptyRow(), ...change } as T];
  return rows.map((row, at) => (at === index ? { ...row, ...change } : row));
}

export const deleteRow = <T,>(rows: T[], index: number) => rows.filter((_, at) => at !== index);

export { bulkText, rowsFromBulk } from "../../../ui/bulkRows";

// The indexes a search shows: key, value (not of secret rows) or description, ignoring case; rows kept visible stay.
export function searchRows(rows: Row[], query: string, keep: ReadonlySet<number>): number[] {
  const needle = query.trim().toLowerCase();
  if (needle === "") return rows.map((_, index) => index);
  const has = (text: string | undefined) => (text ?? "").toLowerCase().includes(needle);
  return rows.flatMap((row, index) => (keep.has(index) || has(row.key) || (!row.secret && has(row.value)) || has(row.description) ? [index] : []));
}

// Enabled rows whose key occurs again in a later enabled row: the last one counts.
export function overriddenRows(rows: Row[]): Set<number> {
  const lastOf = new Map<string, number>();
  rows.forEach((row, index) => {
    if (row.enabled !== false && row.key !== "") lastOf.set(row.key, index);
  });
  const overridden = new Set<number>();
  rows.forEach((row, index) => {
    if (row.enabled !== false && row.key !== "" && lastOf.get(row.key) !== index) overridden.add(index);
  });
  return overridden;
}
