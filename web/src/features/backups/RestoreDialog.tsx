// "Restore from a backup": what the file holds, and replacing everything with it.
import { useState } from "react";
import type { Backup } from "../../core/contract";
import { dateTimeLong, formatSize, t } from "../../i18n";
import { useUi } from "../../stores/ui";
import { Dialog } from "../../ui/Dialog";
import { fileName } from "../../ui/controls";
import { restore } from "./actions";
import { dialogNames } from "./store";

export function RestoreDialog() {
  const backup = useUi((state) => state.dialogs[dialogNames.restore] as Backup | undefined);
  return backup ? <RestoreForm key={backup.path} backup={backup} /> : null;
}

function RestoreForm({ backup }: { backup: Backup }) {
  const [password, setPassword] = useState("");
  const [restoring, setRestoring] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  const { manifest } = backup;
  const close = () => useUi.getState().closeDialog(dialogNames.restore);
  const run = async () => {
    setRestoring(true);
    setFailure(await restore(backup.path, password));
    setRestoring(false);
  };
  const counts = [
    t("{count} collection|{count} collections", { count: manifest.counts.collections }),
    t("{count} request|{count} requests", { count: manifest.counts.requests }),
    t("{count} environment|{count} environments", { count: manifest.counts.environments }),
    t("{count} response in history|{count} responses in history", { count: manifest.counts.history }),
    t("{count} cookie|{count} cookies", { count: manifest.counts.cookies }),
  ];

  return (
    <Dialog
      title={t("Restore from a backup")}
      width={540}
      dismissable={!restoring}
      onClose={close}
      testId="restore-dialog"
      footer={
        <>
          <button type="button" disabled={restoring} onClick={close}>
            {t("Cancel")}
          </button>
          <button type="button" className="danger" disabled={restoring} onClick={() => void run()}>
            {t("Replace all data and restart")}
          </button>
        </>
      }
    >
      <div className="restore-file" title={backup.path}>
        <strong>{fileName(backup.path)}</strong>
      </div>
      <p className="muted" data-testid="restore-made">
        {t("Made {when} by Larkspire {version} · {size}", { when: dateTimeLong(manifest.createdAt), version: manifest.version, size: formatSize(backup.size) })}
      </p>
      <ul className="restore-counts" data-testid="restore-counts">
        {counts.map((line) => (
          <li key={line}>{line}</li>
        ))}
      </ul>
      <p className="restore-warning">
        {t(
          "Everything in Larkspire now is replaced with the backup: collections, environments, history, cookies, settings and open tabs. The data there is now is saved first, as a backup in the folder of automatic backups. Larkspire then restarts.",
        )}
      </p>
      {manifest.vault && (
        <>
          <p>{t("The vault’s secrets are in the backup, sealed with a password")}</p>
          <input
            type="password"
            aria-label={t("Password")}
            placeholder={t("Password")}
            value={password}
            onChange={(event) => setPassword(event.target.value)}
            onKeyDown={(event) => event.key === "Enter" && !restoring && void run()}
          />
          <p className="muted">{t("Without it the vault on this computer stays as it is.")}</p>
        </>
      )}
      {failure && (
        <p className="error-text" role="alert" data-testid="restore-error">
          {failure}
        </p>
      )}
    </Dialog>
  );
}
