// Row edits of a key-value table: the trailing empty row that adds an entry,
// changes by index, and deletion.
import type { KeyValue } from "../../../core/contract";

export const emptyRow = (): KeyValue => ({ key: "", value: "", enabled: true });

export function changeRow(rows: KeyValue[], index: number, change: Partial<KeyValue>): KeyValue[] {
  if (index >= rows.length) return [...rows, { ...emptyRow(), ...change }];
  return rows.map((row, at) => (at === index ? { ...row, ...change } : row));
}

export const deleteRow = (rows: KeyValue[], index: number) => rows.filter((_, at) => at !== index);
