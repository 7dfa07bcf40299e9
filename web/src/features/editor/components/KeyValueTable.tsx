// A table of key-value rows (parameters, headers, form rows, variables). Only the
// cell being edited is an editor; every other cell is light text with the same
// marks, so a table of hundreds of rows stays light. A last empty row adds an entry.
import { memo, useCallback, useMemo, useRef, useState } from "react";
import { t } from "../../../i18n";
import { LightText, OneLineField } from "../../../ui/code";
import type { VariableScope } from "../../../variables";
import { maskedBulkText, rowsFromMaskedBulk } from "../../../ui/bulkRows";
import { changeRow, deleteRow, emptyRow, overriddenRows, searchRows, type Row } from "../model/rows";
import { TableSearch } from "./TableSearch";

export interface KeyValueTableProps<T extends Row> {
  rows: T[];
  onChange: (rows: T[]) => void;
  testId: string;
  scope: VariableScope | null;
  collectionId?: string | null;
  descriptions?: boolean;
  fixedKeys?: boolean;
  headerNames?: boolean;
  secrets?: boolean;
  bulk?: boolean;
  search?: boolean;
  duplicates?: boolean;
}

type Column = "key" | "value" | "description";
interface Editing {
  index: number;
  column: Column;
}

interface CellOptions {
  scope: VariableScope | null;
  collectionId?: string | null;
  fixedKeys?: boolean;
  headerNames?: boolean;
}

function Cell({ row, index, column, editing, setEditing, onEdit, props }: { row: Row; index: number; column: Column; editing: Editing | null; setEditing: (editing: Editing | null) => void; onEdit: (change: Partial<Row>) => void; props: CellOptions }) {
  const [revealed, setRevealed] = useState(false);
  const text = (column === "description" ? row.description : row[column]) ?? "";
  const label = column === "key" ? t("Key") : column === "value" ? t("Value") : t("Description");
  const secret = column === "value" && row.secret === true && !revealed;
  const scope = column === "description" ? null : props.scope;
  const readOnly = column === "key" && props.fixedKeys;
  const active = editing?.index === index && editing.column === column && !readOnly;
  return (
    <div className={`kv-cell kv-${column}`}>
      {active ? (
        <OneLineField
          value={text}
          scope={scope}
          collectionId={props.collectionId}
          label={label}
          testId={`kv-${column}-input`}
          headerNames={column === "key" && props.headerNames}
          secret={secret}
          autoFocus
          onChange={(value) => onEdit({ [column]: value })}
          onBlur={() => setEditing(null)}
          onEscape={() => setEditing(null)}
        />
      ) : (
        <LightText text={text} scope={scope} secret={secret} label={label} placeholder={label} testId={`kv-${column}`} onActivate={() => !readOnly && setEditing({ index, column })} />
      )}
      {column === "value" && row.secret && (
        <button type="button" className="kv-eye" aria-label={revealed ? t("Hide") : t("Show")} title={revealed ? t("Hide") : t("Show")} onClick={() => setRevealed(!revealed)}>
          {revealed ? "◉" : "◎"}
        </button>
      )}
    </div>
  );
}

interface RowViewProps {
  row: Row;
  index: number;
  adding: boolean;
  marked: boolean;
  // The column being edited in this row, else null.
  editingColumn: Column | null;
  descriptions: boolean;
  secrets: boolean;
  fixedKeys: boolean;
  options: CellOptions;
  setEditing: (editing: Editing | null) => void;
  edit: (index: number, change: Partial<Row>) => void;
  remove: (index: number) => void;
}

// Memoised: a keystroke in one row redraws that row only.
const RowView = memo(function RowView({ row, index, adding, marked, editingColumn, descriptions, secrets, fixedKeys, options, setEditing, edit, remove }: RowViewProps) {
  const editing = editingColumn ? { index, column: editingColumn } : null;
  const onEdit = (change: Partial<Row>) => edit(index, change);
  return (
    <div
      role="row"
      data-testid="kv-row"
      data-overridden={marked || undefined}
      className={`kv-row${row.enabled === false ? " disabled" : ""}${marked ? " overridden" : ""}`}
      title={marked ? t("Not used: a row below has the same name, and the last enabled one counts.") : undefined}
    >
      <input type="checkbox" aria-label={t("Enabled")} data-testid="kv-enabled" checked={row.enabled !== false} disabled={adding} onChange={(event) => edit(index, { enabled: event.target.checked })} />
      <Cell row={row} index={index} column="key" editing={editing} setEditing={setEditing} onEdit={onEdit} props={options} />
      <Cell row={row} index={index} column="value" editing={editing} setEditing={setEditing} onEdit={onEdit} props={options} />
      {descriptions && <Cell row={row} index={index} column="description" editing={editing} setEditing={setEditing} onEdit={onEdit} props={options} />}
      {secrets && (
        <button
          type="button"
          className={`kv-secret${row.secret ? " on" : ""}`}
          disabled={adding}
          title={row.secret ? t("Secret: the value is hidden on screen") : t("Mark as secret")}
          aria-label={row.secret ? t("Secret: the value is hidden on screen") : t("Mark as secret")}
          onClick={() => edit(index, { secret: !row.secret })}
        >
          {row.secret ? "🔒" : "🔓"}
        </button>
      )}
      {!fixedKeys && !adding ? (
        <button type="button" className="kv-delete" data-testid="kv-delete" aria-label={t("Delete")} title={t("Delete")} onClick={() => remove(index)}>
          ×
        </button>
      ) : (
        <span className="kv-delete" />
      )}
    </div>
  );
});

const addingRow = emptyRow();

export function KeyValueTable<T extends Row>(props: KeyValueTableProps<T>) {
  const { rows, onChange, testId, fixedKeys = false, descriptions = false } = props;
  const [editing, setEditing] = useState<Editing | null>(null);
  const [bulkMode, setBulkMode] = useState(false);
  const [query, setQuery] = useState<string | null>(null);
  const [touched, setTouched] = useState<ReadonlySet<number>>(new Set());
  const overridden = useMemo(() => (props.duplicates ? overriddenRows(rows) : new Set<number>()), [rows, props.duplicates]);
  const searching = query !== null && query.trim() !== "";
  const shown = useMemo(() => (searching ? searchRows(rows, query ?? "", touched) : rows.map((_, index) => index)), [rows, query, touched, searching]);
  // The row callbacks stay the same objects, so unchanged rows are not redrawn.
  const latest = useRef({ rows, onChange, searching, touched });
  latest.current = { rows, onChange, searching, touched };
  const edit = useCallback((index: number, change: Partial<Row>) => {
    const now = latest.current;
    if (now.searching && !now.touched.has(index)) setTouched(new Set([...now.touched, index]));
    now.onChange(changeRow(now.rows, index, change as Partial<T>));
  }, []);
  const remove = useCallback((index: number) => latest.current.onChange(deleteRow(latest.current.rows, index)), []);
  const { scope, collectionId, headerNames } = props;
  const cellOptions = useMemo<CellOptions>(() => ({ scope, collectionId, fixedKeys, headerNames }), [scope, collectionId, fixedKeys, headerNames]);
  const withAdding = fixedKeys || searching ? shown : [...shown, rows.length];
  const className = `kv-table${descriptions ? " with-description" : ""}${props.secrets ? " with-secret" : ""}`;

  return (
    <div className="kv-block" data-testid={testId}>
      <div className="kv-tools">
        {props.search && !bulkMode && (
          <TableSearch query={query} total={rows.length} shown={shown.length} onQuery={(text) => (setQuery(text), text === null && setTouched(new Set()))} />
        )}
        {props.bulk && !fixedKeys && (
          <button type="button" className="link kv-bulk-toggle" data-testid="kv-bulk-toggle" onClick={() => setBulkMode(!bulkMode)}>
            {bulkMode ? t("Key-value edit") : t("Bulk edit")}
          </button>
        )}
      </div>
      {bulkMode ? (
        <textarea
          className="kv-bulk"
          data-testid="kv-bulk"
          aria-label={t("Bulk edit")}
          placeholder={"key:value\n// disabled:value"}
          spellCheck={false}
          defaultValue={maskedBulkText(rows)}
          onChange={(event) => onChange(rowsFromMaskedBulk(event.target.value, rows))}
        />
      ) : (
        <div className={className} role="table">
          {searching && shown.length === 0 && <div className="kv-empty">{t("Nothing found")}</div>}
          {withAdding.map((index) => (
            <RowView
              key={index}
              row={index >= rows.length ? addingRow : rows[index]}
              index={index}
              adding={index >= rows.length}
              marked={overridden.has(index)}
              editingColumn={editing?.index === index ? editing.column : null}
              descriptions={descriptions}
              secrets={props.secrets ?? false}
              fixedKeys={fixedKeys}
              options={cellOptions}
              setEditing={setEditing}
              edit={edit}
              remove={remove}
            />
          ))}
        </div>
      )}
    </div>
  );
}
