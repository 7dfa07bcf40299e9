// "Vault": the secrets of this computer, each a password field saved on every edit.
import "./vault.css";
import { useMemo, useState } from "react";
import { dateLocale, t } from "../../i18n";
import { useUi } from "../../stores/ui";
import { useVault } from "../../stores/vault";
import { Dialog } from "../../ui/Dialog";
import { addRefusal, addSecret, copyReference, deleteSecret, saveSecret, secretReference, vaultDialogName } from "./actions";

function SecretRow({ name, value }: { name: string; value: string }) {
  const [shown, setShown] = useState(false);
  const reference = secretReference(name);
  return (
    <li className="vault-secret" data-testid="vault-secret">
      <span className="vault-name" title={reference}>
        {name}
      </span>
      <input
        type={shown ? "text" : "password"}
        aria-label={t("Value of {name}", { name })}
        data-testid="vault-value"
        value={value}
        spellCheck={false}
        autoComplete="off"
        onChange={(event) => saveSecret(name, event.target.value)}
      />
      <button type="button" className="link" onClick={() => setShown(!shown)}>
        {shown ? t("vault::Hide") : t("vault::Show")}
      </button>
      <button type="button" className="icon-button" aria-label={t("Copy {reference}", { reference })} title={t("Copy {reference}", { reference })} onClick={() => void copyReference(name)}>
        <svg className="copy-icon" viewBox="0 0 16 16" width="14" height="14" aria-hidden="true" data-testid="vault-copy-icon">
          <rect x="5" y="5" width="9" height="9" rx="1.5" fill="none" stroke="currentColor" strokeWidth="1.4" />
          <path d="M11 5V3.5A1.5 1.5 0 0 0 9.5 2h-6A1.5 1.5 0 0 0 2 3.5v6A1.5 1.5 0 0 0 3.5 11H5" fill="none" stroke="currentColor" strokeWidth="1.4" />
        </svg>
      </button>
      <button type="button" className="link error-text" onClick={() => deleteSecret(name)}>
        {t("Delete")}
      </button>
    </li>
  );
}

function AddRow() {
  const [name, setName] = useState("");
  const [value, setValue] = useState("");
  const refusal = addRefusal(name);
  const add = () => {
    if (!addSecret(name, value)) return;
    setName("");
    setValue("");
  };
  const onEnter = (event: React.KeyboardEvent) => event.key === "Enter" && add();
  return (
    <div className="vault-add">
      <div className="vault-add-fields">
        <input aria-label={t("vault::Name")} placeholder={t("vault::Name")} data-testid="vault-new-name" value={name} spellCheck={false} onChange={(event) => setName(event.target.value)} onKeyDown={onEnter} />
        <input type="password" aria-label={t("Value")} placeholder={t("Value")} data-testid="vault-new-value" value={value} autoComplete="off" onChange={(event) => setValue(event.target.value)} onKeyDown={onEnter} />
        <button type="button" className="primary" disabled={refusal !== null} onClick={add}>
          {t("Add a secret")}
        </button>
      </div>
      {refusal === "taken" && <p className="vault-taken">{t("A secret with this name is in the vault already.")}</p>}
    </div>
  );
}

function Vault() {
  const secrets = useVault((s) => s.secrets);
  const sorted = useMemo(() => [...secrets].sort(([a], [b]) => a.localeCompare(b, dateLocale())), [secrets]);
  return (
    <Dialog title={t("Vault")} width={660} testId="vault-dialog" onClose={() => useUi.getState().closeDialog(vaultDialogName)}>
      <p className="muted">{t("Secrets for {{vault:name}} in requests and pm.vault in scripts. They stay on this computer, apart from collections and environments: no export takes them along.")}</p>
      {sorted.length === 0 ? (
        <p className="vault-empty">{t("The vault is empty.")}</p>
      ) : (
        <ul className="vault-secrets">
          {sorted.map(([name, value]) => (
            <SecretRow key={name} name={name} value={value} />
          ))}
        </ul>
      )}
      <AddRow />
    </Dialog>
  );
}

export function VaultDialog() {
  const open = useUi((s) => Boolean(s.dialogs[vaultDialogName]));
  return open ? <Vault /> : null;
}
