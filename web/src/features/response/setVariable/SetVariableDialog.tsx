// "Set as a variable": a name, where to keep it, and the value shown or masked.
import { useMemo, useState } from "react";
import { t } from "../../../i18n";
import { isSecretName } from "../../../stores/vault";
import { useUi } from "../../../stores/ui";
import { Dialog } from "../../../ui/Dialog";
import { saveVariable } from "./saveVariable";
import { maskOf } from "./selection";
import { effectiveVariable, variableTargets } from "./targets";

export const setVariableDialog = "setVariable";

interface Opened {
  value: string;
  collectionId: string | null;
}

function SetVariable({ value, collectionId }: Opened) {
  const targets = useMemo(() => variableTargets(collectionId), [collectionId]);
  const [name, setName] = useState("");
  const [chosen, setChosen] = useState(0);
  const [saving, setSaving] = useState(false);
  const target = targets[chosen];
  const key = name.trim();
  const current = key ? effectiveVariable(target.variables, key) : undefined;
  const masked = Boolean(current?.secret) || isSecretName(key);
  const names = useMemo(() => [...new Set(targets.flatMap((entry) => entry.variables.map((row) => row.key)))].sort(), [targets]);
  const close = () => useUi.getState().closeDialog(setVariableDialog);
  const save = async () => {
    if (!key || saving) return;
    setSaving(true);
    if (await saveVariable(target, key, value)) close();
    else setSaving(false);
  };
  const footer = (
    <div className="dialog-buttons">
      <button type="button" onClick={close}>
        {t("Cancel")}
      </button>
      <button type="button" className="primary" data-testid="set-variable-save" disabled={!key || saving} onClick={() => void save()}>
        {t("Save")}
      </button>
    </div>
  );
  return (
    <Dialog title={t("Set as a variable")} width={480} onClose={close} footer={footer} testId="set-variable">
      <label className="field">
        <span>{t("variable::Name")}</span>
        <input list="set-variable-names" placeholder={t("Variable")} value={name} data-testid="set-variable-name" onChange={(event) => setName(event.target.value)} onKeyDown={(event) => event.key === "Enter" && void save()} />
        <datalist id="set-variable-names">
          {names.map((entry) => (
            <option key={entry} value={entry} />
          ))}
        </datalist>
      </label>
      <label className="field">
        <span>{t("Save to")}</span>
        <select value={chosen} data-testid="set-variable-target" onChange={(event) => setChosen(Number(event.target.value))}>
          {targets.map((entry, index) => (
            <option key={entry.kind} value={index}>
              {entry.label}
            </option>
          ))}
        </select>
      </label>
      <div className="field">
        <span>{t("Value")}</span>
        <code data-testid="set-variable-value">{value === "" ? t("(empty)") : masked ? maskOf(value) : value}</code>
        {current && <span className="muted">{t("Now: {value}", { value: current.secret || masked ? "••••••" : current.value === "" ? t("(empty)") : current.value })}</span>}
      </div>
    </Dialog>
  );
}

export function SetVariableDialog() {
  const opened = useUi((s) => s.dialogs[setVariableDialog] as Opened | undefined);
  if (!opened) return null;
  return <SetVariable value={opened.value} collectionId={opened.collectionId} />;
}
