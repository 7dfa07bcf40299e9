// The variables of an environment or of the globals: key, value (masked when secret), description.
import { useState } from "react";
import type { Variable } from "../../core/contract";
import { t } from "../../i18n";
import { maskedBulkText, rowsFromMaskedBulk } from "../../ui/bulkRows";
import { newVariable, rowMatches, unusedRows } from "./variables";

interface RowProps {
  row: Variable;
  unused: boolean;
  onChange: (row: Variable) => void;
  onRemove: () => void;
}

function VariableRow({ row, unused, onChange, onRemove }: RowProps) {
  const [shown, setShown] = useState(false);
  const masked = row.secret === true && !shown;
  return (
    <tr data-testid="variable-row" className={row.enabled ? "" : "disabled"}>
      <td>
        <input type="checkbox" aria-label={t("Enabled")} checked={row.enabled} onChange={(event) => onChange({ ...row, enabled: event.target.checked })} />
      </td>
      <td>
        <input aria-label={t("Key")} data-testid="variable-key" placeholder={t("Variable")} value={row.key} onChange={(event) => onChange({ ...row, key: event.target.value })} />
        {unused && (
          <span className="variable-unused" data-testid="variable-unused" title={t("A later row with this name is used instead")}>
            {t("not used")}
          </span>
        )}
      </td>
      <td>
        <input
          aria-label={t("Value")}
          data-testid="variable-value"
          type={masked ? "password" : "text"}
          value={row.value}
          onChange={(event) => onChange({ ...row, value: event.target.value })}
        />
        {row.secret && (
          <button type="button" data-testid="variable-show" onClick={() => setShown(!shown)}>
            {shown ? t("Hide") : t("Show")}
          </button>
        )}
      </td>
      <td>
        <input aria-label={t("Description")} value={row.description ?? ""} onChange={(event) => onChange({ ...row, description: event.target.value })} />
      </td>
      <td>
        <input type="checkbox" aria-label={t("Secret")} data-testid="variable-secret" checked={row.secret === true} onChange={(event) => onChange({ ...row, secret: event.target.checked })} />
      </td>
      <td>
        <button type="button" aria-label={t("Remove")} onClick={onRemove}>
          ×
        </button>
      </td>
    </tr>
  );
}

// Bulk edit: the rows as lines of text, kept while it is being typed.
function BulkText({ rows, onChange }: { rows: Variable[]; onChange: (rows: Variable[]) => void }) {
  const [text, setText] = useState(() => maskedBulkText(rows));
  return (
    <textarea
      className="variables-bulk"
      aria-label={t("Bulk edit")}
      data-testid="variables-bulk-text"
      placeholder="key:value"
      value={text}
      onChange={(event) => {
        setText(event.target.value);
        onChange(rowsFromMaskedBulk(event.target.value, rows));
      }}
    />
  );
}

export function VariablesTable({ rows, onChange }: { rows: Variable[]; onChange: (rows: Variable[]) => void }) {
  const [search, setSearch] = useState("");
  const [bulk, setBulk] = useState(false);
  const bulkToggle = (
    <button type="button" className="link" data-testid="variables-bulk" onClick={() => setBulk(!bulk)}>
      {bulk ? t("Key-value edit") : t("Bulk edit")}
    </button>
  );
  if (bulk)
    return (
      <div className="variables-table">
        {bulkToggle}
        <BulkText rows={rows} onChange={onChange} />
      </div>
    );
  const unused = unusedRows(rows);
  const replaceRow = (at: number, row: Variable) => onChange(rows.map((other, index) => (index === at ? row : other)));
  return (
    <div className="variables-table">
      {bulkToggle}
      <input type="search" aria-label={t("Search variables")} data-testid="variables-search" placeholder={t("Search variables")} value={search} onChange={(event) => setSearch(event.target.value)} />
      <table>
        <thead>
          <tr>
            <th />
            <th>{t("Key")}</th>
            <th>{t("Value")}</th>
            <th>{t("Description")}</th>
            <th>{t("Secret")}</th>
            <th />
          </tr>
        </thead>
        <tbody>
          {rows.map((row, at) =>
            rowMatches(row, search) ? (
              <VariableRow key={at} row={row} unused={unused.has(at)} onChange={(next) => replaceRow(at, next)} onRemove={() => onChange(rows.filter((_, index) => index !== at))} />
            ) : null,
          )}
        </tbody>
      </table>
      <button type="button" data-testid="variable-add" onClick={() => onChange([...rows, newVariable()])}>
        {t("Add variable")}
      </button>
    </div>
  );
}
