// The variables of an environment, the globals or a collection: key, value (masked when
// secret), description. Keys and values mark and complete {{name}} references by the scope
// of the collection when given, else of the active environment, the globals and the vault.
import { useState } from "react";
import type { Variable } from "../../core/contract";
import { t } from "../../i18n";
import { maskedBulkText, rowsFromMaskedBulk } from "../../ui/bulkRows";
import { LightText, OneLineField } from "../../ui/code";
import { useScope, type VariableScope } from "../../variables";
import { newVariable, rowMatches, unusedRows } from "./variables";

interface FieldProps {
  column: "key" | "value";
  text: string;
  label: string;
  placeholder?: string;
  scope: VariableScope;
  collectionId: string | null;
  onChange: (text: string) => void;
}

// A key or a value: light text with the reference marks, an editor only while it is edited,
// so that a table of hundreds of variables stays light.
function VariableField({ column, text, label, placeholder, scope, collectionId, onChange }: FieldProps) {
  const [editing, setEditing] = useState(false);
  if (!editing) return <LightText text={text} scope={scope} label={label} placeholder={placeholder} testId={`variable-${column}`} onActivate={() => setEditing(true)} />;
  const stop = () => setEditing(false);
  return <OneLineField value={text} scope={scope} collectionId={collectionId} label={label} testId={`variable-${column}-input`} placeholder={placeholder} autoFocus onChange={onChange} onBlur={stop} onEscape={stop} />;
}

interface RowProps {
  row: Variable;
  unused: boolean;
  scope: VariableScope;
  collectionId: string | null;
  onChange: (row: Variable) => void;
  onRemove: () => void;
}

function VariableRow({ row, unused, scope, collectionId, onChange, onRemove }: RowProps) {
  const [shown, setShown] = useState(false);
  const masked = row.secret === true && !shown;
  const field = { scope, collectionId };
  return (
    <tr data-testid="variable-row" className={row.enabled ? "" : "disabled"}>
      <td>
        <input type="checkbox" aria-label={t("Enabled")} checked={row.enabled} onChange={(event) => onChange({ ...row, enabled: event.target.checked })} />
      </td>
      <td>
        <VariableField {...field} column="key" label={t("Key")} placeholder={t("Variable")} text={row.key} onChange={(key) => onChange({ ...row, key })} />
        {unused && (
          <span className="variable-unused" data-testid="variable-unused" title={t("A later row with this name is used instead")}>
            {t("not used")}
          </span>
        )}
      </td>
      <td>
        {/* A masked value stays a password field: its text can be neither seen nor copied. */}
        {masked ? (
          <input aria-label={t("Value")} data-testid="variable-value" type="password" value={row.value} onChange={(event) => onChange({ ...row, value: event.target.value })} />
        ) : (
          <VariableField {...field} column="value" label={t("Value")} text={row.value} onChange={(value) => onChange({ ...row, value })} />
        )}
        {row.secret && (
          <button type="button" data-testid="variable-show" onClick={() => setShown(!shown)}>
            {shown ? t("Hide") : t("Show")}
          </button>
        )}
      </td>
      <td>
        <input aria-label={t("Description")} value={row.description ?? ""} onChange={(event) => onChange({ ...row, description: event.target.value })} />
      </td>
      <td className="variable-secret">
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

export function VariablesTable({ rows, onChange, collectionId = null }: { rows: Variable[]; onChange: (rows: Variable[]) => void; collectionId?: string | null }) {
  const scope = useScope(collectionId);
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
        <colgroup>
          <col className="variable-enabled" />
          <col />
          <col />
          <col />
          <col className="variable-secret" />
          <col className="variable-remove" />
        </colgroup>
        <thead>
          <tr>
            <th />
            <th>{t("Key")}</th>
            <th>{t("Value")}</th>
            <th>{t("Description")}</th>
            <th className="variable-secret">{t("Secret")}</th>
            <th />
          </tr>
        </thead>
        <tbody>
          {rows.map((row, at) =>
            rowMatches(row, search) ? (
              <VariableRow
                key={at}
                row={row}
                unused={unused.has(at)}
                scope={scope}
                collectionId={collectionId}
                onChange={(next) => replaceRow(at, next)}
                onRemove={() => onChange(rows.filter((_, index) => index !== at))}
              />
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
