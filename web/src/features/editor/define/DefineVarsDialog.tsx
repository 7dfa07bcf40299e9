// "Define variables": a value and a secret toggle for each name, saved to an
// environment (or a new one), the collection or the globals.
import { useState } from "react";
import { errorText } from "../../../core/errors";
import { t } from "../../../i18n";
import { defineVarsDialog, type DefineVars } from "../../../stores/defineVars";
import { useUi } from "../../../stores/ui";
import { isSecretName } from "../../../stores/vault";
import { useWorkspace } from "../../../stores/workspace";
import { Dialog } from "../../../ui/Dialog";
import type { MenuItem } from "../../../stores/ui";
import { firstTarget, saveToTarget, targetLabel, type NewVariable, type Target } from "./targets";

function NameRow({ row, uses, onChange, onEnter }: { row: NewVariable; uses?: number; onChange: (row: NewVariable) => void; onEnter: () => void }) {
  const toggle = row.secret ? t("Secret: hidden on screen") : t("Mark as secret");
  return (
    <li className="define-row" data-testid="define-row">
      <span className="define-name">{`{{${row.name}}}`}</span>
      <span className="define-uses muted">{uses === undefined ? "" : t("in {count} place|in {count} places", { count: uses })}</span>
      <input
        type={row.secret ? "password" : "text"}
        aria-label={t("Value of {name}", { name: row.name })}
        data-testid="define-value"
        placeholder={t("Value")}
        value={row.value}
        spellCheck={false}
        autoComplete="off"
        onChange={(event) => onChange({ ...row, value: event.target.value })}
        onKeyDown={(event) => event.key === "Enter" && onEnter()}
      />
      <button type="button" className={`kv-secret${row.secret ? " on" : ""}`} data-testid="define-secret" title={toggle} aria-label={toggle} onClick={() => onChange({ ...row, secret: !row.secret })}>
        {row.secret ? "🔒" : "🔓"}
      </button>
    </li>
  );
}

function targetMenu(collectionId: string | null, choose: (target: Target) => void): MenuItem[] {
  const { environments, activeEnvId, collections } = useWorkspace.getState();
  const collection = collectionId ? collections[collectionId] : undefined;
  return [
    { heading: t("Environment") },
    ...environments
      .filter((environment) => !environment.isGlobal)
      .map((environment) => ({
        label: environment.id === activeEnvId ? t("{name} (active)", { name: environment.name }) : environment.name,
        onSelect: () => choose({ kind: "environment", id: environment.id }),
      })),
    { label: t("New environment…"), onSelect: () => choose({ kind: "new" }) },
    { separator: true },
    ...(collection ? [{ label: t("Collection “{name}”", { name: collection.name }), onSelect: () => choose({ kind: "collection", id: collection.id }) }] : []),
    { label: t("Globals"), onSelect: () => choose({ kind: "globals" }) },
  ];
}

function Define({ request }: { request: DefineVars }) {
  const [rows, setRows] = useState<NewVariable[]>(() => request.names.map(({ name }) => ({ name, value: "", secret: isSecretName(name) })));
  const [target, setTarget] = useState<Target>(() => firstTarget(useWorkspace.getState().activeEnvId));
  const [newName, setNewName] = useState(() => (request.collectionId ? (useWorkspace.getState().collections[request.collectionId]?.name ?? "") : "") || t("Local"));
  const [saving, setSaving] = useState(false);
  useWorkspace((state) => [state.environments, state.collections]);
  const close = () => useUi.getState().closeDialog(defineVarsDialog);
  const blocked = saving || (target.kind === "new" && newName.trim() === "");
  const save = async () => {
    if (blocked) return;
    setSaving(true);
    try {
      useUi.getState().toast(await saveToTarget(target, rows, newName), "success");
      close();
    } catch (error) {
      useUi.getState().toast(t("Cannot save: {error}", { error: errorText(error) }), "error");
      setSaving(false);
    }
  };
  const count = rows.length;
  const intro =
    count === 1
      ? t("This variable is {source} but not defined in the active environment, the collection or globals.", { source: request.source })
      : t("These {count} variables are {source} but not defined in the active environment, the collection or globals.", { count, source: request.source });
  const footer = (
    <>
      <button type="button" onClick={close}>
        {t("Cancel")}
      </button>
      <button type="button" className="primary" data-testid="define-save" disabled={blocked} onClick={() => void save()}>
        {t("Save")}
      </button>
    </>
  );
  return (
    <Dialog title={t("Define variables")} width={580} testId="define-vars" onClose={close} footer={footer}>
      <p>{intro}</p>
      <ul className="define-rows">
        {rows.map((row, index) => (
          <NameRow key={row.name} row={row} uses={request.names[index]?.uses} onEnter={() => void save()} onChange={(changed) => setRows(rows.map((entry, at) => (at === index ? changed : entry)))} />
        ))}
      </ul>
      <div className="define-target">
        <span>{t("Save to")}</span>
        <button
          type="button"
          data-testid="define-target"
          onClick={(event) => {
            const rect = event.currentTarget.getBoundingClientRect();
            useUi.getState().openMenu({ left: rect.left, bottom: rect.bottom }, targetMenu(request.collectionId, setTarget), { minWidth: 260 });
          }}
        >
          {targetLabel(target)} ▾
        </button>
        {target.kind === "new" && (
          <label className="define-new-name">
            <span>{t("Name")}</span>
            <input aria-label={t("Name")} data-testid="define-new-name" value={newName} onChange={(event) => setNewName(event.target.value)} />
          </label>
        )}
      </div>
    </Dialog>
  );
}

export function DefineVarsDialog() {
  const request = useUi((state) => state.dialogs[defineVarsDialog] as DefineVars | undefined);
  return request ? <Define key={request.names.map(({ name }) => name).join("\n")} request={request} /> : null;
}
