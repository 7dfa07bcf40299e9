// Key-value rows as bulk text: one "key:value" line a row, disabled rows behind "//".
export interface BulkRow {
  key: string;
  value: string;
  enabled?: boolean;
  secret?: boolean;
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

// Bulk text never shows a secret value: it stands there masked, and a masked value
// left as it is keeps the row's stored value.
export const maskedInBulk = "••••••";

export function maskedBulkText(rows: BulkRow[]): string {
  return bulkText(rows.map((row) => (row.secret && row.value !== "" ? { ...row, value: maskedInBulk } : row)));
}

export function rowsFromMaskedBulk<T extends BulkRow>(text: string, rows: T[]): T[] {
  return rowsFromBulk(text, rows).map((row) => {
    const stored = rows.find((other) => other.key === row.key && other.secret);
    return row.secret && row.value === maskedInBulk && stored ? { ...row, value: stored.value } : row;
  });
}
