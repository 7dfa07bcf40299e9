// Form-data rows: enabled box, key, type, and a value or the chosen files.
import { coreApi } from "../../../core/current";
import { t } from "../../../i18n";
import type { FormField } from "../../../requests/document";
import { fileName } from "../../../ui/controls";
import { LightText, OneLineField } from "../../../ui/code";
import type { VariableScope } from "../../../variables";
import { deleteRow } from "../model/rows";
import { useState } from "react";

const emptyField = (): FormField => ({ key: "", value: "", kind: "text", files: [], enabled: true });

async function pickFiles(): Promise<string[]> {
  return (await coreApi().pickPaths({ multiple: true, title: t("Choose files") }).catch(() => null)) ?? [];
}

export function FormDataTable({ fields, scope, collectionId, onChange }: { fields: FormField[]; scope: VariableScope; collectionId: string | null; onChange: (fields: FormField[]) => void }) {
  const [editing, setEditing] = useState<string | null>(null);
  const change = (index: number, patch: Partial<FormField>) =>
    onChange(index >= fields.length ? [...fields, { ...emptyField(), ...patch }] : fields.map((field, at) => (at === index ? { ...field, ...patch } : field)));
  const shown = [...fields, emptyField()];
  const textCell = (index: number, column: "key" | "value", text: string) => {
    const id = `${index}:${column}`;
    const label = column === "key" ? t("Key") : t("Value");
    return editing === id ? (
      <OneLineField value={text} scope={scope} collectionId={collectionId} label={label} autoFocus onChange={(value) => change(index, { [column]: value })} onBlur={() => setEditing(null)} />
    ) : (
      <LightText text={text} scope={scope} label={label} placeholder={label} onActivate={() => setEditing(id)} />
    );
  };
  return (
    <div className="kv-table form-table" data-testid="formdata-table" role="table">
      {shown.map((field, index) => {
        const adding = index >= fields.length;
        const files = field.files ?? [];
        return (
          <div key={index} role="row" className={`kv-row form-row${field.enabled === false ? " disabled" : ""}`} data-testid="form-row">
            <input type="checkbox" aria-label={t("Enabled")} checked={field.enabled !== false} disabled={adding} onChange={(event) => change(index, { enabled: event.target.checked })} />
            <div className="kv-cell">{textCell(index, "key", field.key)}</div>
            <select aria-label={t("Type")} value={field.kind} onChange={(event) => change(index, { kind: event.target.value as FormField["kind"] })}>
              <option value="text">{t("Text")}</option>
              <option value="file">{t("File")}</option>
            </select>
            <div className="kv-cell">
              {field.kind === "file" ? (
                <div className="form-files">
                  {files.map((path, at) => (
                    <span key={path} className="form-file" title={path}>
                      {fileName(path)}
                      <button type="button" className="link" aria-label={t("Remove")} onClick={() => change(index, { files: files.filter((_, other) => other !== at) })}>
                        ×
                      </button>
                    </span>
                  ))}
                  <button type="button" className="link" onClick={async () => change(index, { files: [...files, ...(await pickFiles())] })}>
                    {files.length === 0 ? t("Choose files") : t("Add")}
                  </button>
                </div>
              ) : (
                textCell(index, "value", field.value)
              )}
            </div>
            {!adding ? (
              <button type="button" className="kv-delete" aria-label={t("Delete")} title={t("Delete")} onClick={() => onChange(deleteRow(fields, index))}>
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
