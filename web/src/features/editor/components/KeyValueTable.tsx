// A table of key-value rows: enabled box, key, value, optionally description, delete.
// A last empty row adds an entry when typed into (not with fixed keys).
import type { KeyValue } from "../../../core/contract";
import { t } from "../../../i18n";
import { changeRow, deleteRow, emptyRow } from "../model/rows";

export interface KeyValueTableProps {
  rows: KeyValue[];
  onChange: (rows: KeyValue[]) => void;
  testId: string;
  descriptions?: boolean;
  fixedKeys?: boolean;
  headerNames?: boolean;
}

export function KeyValueTable({ rows, onChange, testId, descriptions = false, fixedKeys = false }: KeyValueTableProps) {
  const shown = fixedKeys ? rows : [...rows, emptyRow()];
  const edit = (index: number, change: Partial<KeyValue>) => onChange(changeRow(rows, index, change));
  return (
    <div className="kv-table" data-testid={testId} role="table">
      {shown.map((row, index) => {
        const adding = index >= rows.length;
        return (
          <div key={index} className={`kv-row${row.enabled === false ? " disabled" : ""}`} role="row" data-testid="kv-row">
            <input
              type="checkbox"
              aria-label={t("Enabled")}
              checked={row.enabled !== false}
              disabled={adding}
              onChange={(event) => edit(index, { enabled: event.target.checked })}
            />
            <input className="kv-key" aria-label={t("Key")} placeholder={t("Key")} value={row.key} readOnly={fixedKeys} onChange={(event) => edit(index, { key: event.target.value })} />
            <input className="kv-value" aria-label={t("Value")} placeholder={t("Value")} value={row.value} onChange={(event) => edit(index, { value: event.target.value })} />
            {descriptions && (
              <input className="kv-description" aria-label={t("Description")} placeholder={t("Description")} value={row.description ?? ""} onChange={(event) => edit(index, { description: event.target.value })} />
            )}
            {!fixedKeys && !adding ? (
              <button type="button" className="kv-delete" aria-label={t("Delete")} title={t("Delete")} onClick={() => onChange(deleteRow(rows, index))}>
                ×
              </button>
            ) : (
              <span className="kv-delete" />
            )}
          </div>
        );
      })}
    </div>
  );
}
