// "Back up all data": one file with everything, the vault's secrets only with a password.
import { useState } from "react";
import { t } from "../../i18n";
import { useUi } from "../../stores/ui";
import { useVault } from "../../stores/vault";
import { Dialog } from "../../ui/Dialog";
import { Switch } from "../../ui/controls";
import { dialogNames, useBackup } from "./store";

// Whether the vault holds secrets.
export type VaultSecrets = () => boolean;

const vaultHoldsSecrets: VaultSecrets = () => useVault.getState().secrets.size > 0;

export function BackupDialog({ vaultHasSecrets = vaultHoldsSecrets }: { vaultHasSecrets?: VaultSecrets }) {
  const open = useUi((state) => Boolean(state.dialogs[dialogNames.backup]));
  return open ? <BackupForm withVault={vaultHasSecrets()} /> : null;
}

function BackupForm({ withVault }: { withVault: boolean }) {
  const saving = useBackup((state) => state.saving);
  const [sealed, setSealed] = useState(false);
  const [password, setPassword] = useState("");
  const [again, setAgain] = useState("");
  const differ = again !== "" && again !== password;
  const ready = !saving && (!sealed || (password !== "" && password === again));
  const save = () => ready && void useBackup.getState().backUp(sealed ? password : null);

  return (
    <Dialog
      title={t("Back up all data")}
      width={520}
      dismissable={!saving}
      onClose={() => useUi.getState().closeDialog(dialogNames.backup)}
      testId="backup-dialog"
      footer={
        <>
          <button type="button" disabled={saving} onClick={() => useUi.getState().closeDialog(dialogNames.backup)}>
            {t("Cancel")}
          </button>
          <button type="button" className="primary" disabled={!ready} onClick={save}>
            {t("Save the backup…")}
          </button>
        </>
      }
    >
      <p>
        {t(
          "One file with all collections, environments and global variables, saved examples, history, cookies, settings and open tabs. It can be restored on this computer or another one: File → Restore from Backup…",
        )}
      </p>
      {withVault && (
        <>
          <Switch label={t("Include the vault’s secrets, sealed with a password")} checked={sealed} onChange={setSealed} />
          {sealed ? (
            <>
              <input type="password" aria-label={t("Password")} placeholder={t("Password")} value={password} onChange={(event) => setPassword(event.target.value)} />
              <input
                type="password"
                aria-label={t("The password again")}
                placeholder={t("The password again")}
                value={again}
                onChange={(event) => setAgain(event.target.value)}
                onKeyDown={(event) => event.key === "Enter" && save()}
              />
              {differ && <p className="error-text">{t("The passwords differ.")}</p>}
              <p className="muted">{t("Without the password nobody can read them, Larkspire neither: keep it safe.")}</p>
            </>
          ) : (
            <p className="muted">{t("The vault’s secrets stay on this computer only.")}</p>
          )}
        </>
      )}
    </Dialog>
  );
}
