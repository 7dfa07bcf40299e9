// Key-value rows as bulk text: one "key:value" line a row, disabled rows behind "//".
export interface BulkRow {
  key: string;
  value: string;
  enabled?: boolean;
}

// Rows with neither a key nor a value are left out.
export function bulkText(rows: BulkRow[]): string {
  return rows
    .filter((row) => row.key !== "" || row.value !== "")
    .map((row) => `${row.enabled === false ? "//" : ""}${row.key}:${row.value}`)
    .join("\n");
}

// The rows a bulk text stands for; a row of the same key, else at the same place, keeps its other fields.
export function rowsFromBulk<T extends BulkRow>(text: string, rows: T[]): T[] {
  const lines = text.split(/\r?\n/).filter((line) => line.trim() !== "");
  return lines.map((line, index) => {
    const trimmed = line.trim();
    const disabled = trimmed.startsWith("//");
    const body = disabled ? trimmed.slice(2) : trimmed;
    const colon = body.indexOf(":");
    const key = (colon < 0 ? body : body.slice(0, colon)).trim();
    const value = colon < 0 ? "" : body.slice(colon + 1).trim();
    const previous = rows.find((row) => row.key === key) ?? rows[index];
    return { ...(previous ?? {}), key, value, enabled: !disabled } as T;
  });
}
