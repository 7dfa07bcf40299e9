// Settings, page Data: backups by hand and automatic ones.
import { useEffect, useState } from "react";
import { coreApi } from "../../core/current";
import { dateTimeShort, t } from "../../i18n";
import { useSettings } from "../../stores/settings";
import { Row, Segmented } from "../../ui/controls";
import { chooseRestore, openBackupDialog } from "./actions";
import { keptBackups } from "./stamp";
import { showInFolder, useBackup } from "./store";

export function DataPage() {
  const { autoBackup, autoBackupKeep, autoBackupDir, update } = useSettings((state) => ({
    autoBackup: state.autoBackup,
    autoBackupKeep: state.autoBackupKeep,
    autoBackupDir: state.autoBackupDir,
    update: state.update,
  }));
  const auto = useBackup((state) => state.auto);
  const [defaultDir, setDefaultDir] = useState("");

  useEffect(() => {
    coreApi()
      .appInfo()
      .then((info) => setDefaultDir(info.backupDir))
      .catch(() => {});
  }, []);
  useEffect(() => void useBackup.getState().readAutoState(), [autoBackupDir]);

  const chooseFolder = async () => {
    const chosen = await coreApi()
      .pickPaths({ directory: true, title: t("Choose a folder for automatic backups") })
      .catch(() => null);
    if (chosen?.[0]) update({ autoBackupDir: chosen[0] });
  };

  return (
    <>
      <h3>{t("Data")}</h3>
      <h4>{t("Backups")}</h4>
      <Row label={t("All data")}>
        <span className="inline-field">
          <button type="button" onClick={openBackupDialog}>
            {t("Back up…")}
          </button>
          <button type="button" onClick={() => void chooseRestore()}>
            {t("Restore…")}
          </button>
        </span>
      </Row>
      <Row label={t("Automatically")}>
        <Segmented
          label={t("Automatically")}
          value={autoBackup}
          choices={[
            { value: "off", label: t("Off") },
            { value: "daily", label: t("Every day") },
            { value: "weekly", label: t("Every week") },
          ]}
          onChange={(value) => update({ autoBackup: value })}
          testId="auto-backup"
        />
      </Row>
      {autoBackup !== "off" && (
        <>
          <Row label={t("backup::Keep")}>
            <span className="inline-field">
              <input
                type="number"
                min={1}
                max={100}
                aria-label={t("backup::Keep")}
                defaultValue={autoBackupKeep}
                onChange={(event) => update({ autoBackupKeep: keptBackups(event.target.value) })}
              />
              <span className="muted">{t("last backups")}</span>
            </span>
          </Row>
          <Row label={t("Folder")}>
            <span className="inline-field">
              <code className="selectable" data-testid="backup-folder">
                {autoBackupDir || defaultDir}
              </code>
              <button type="button" onClick={() => void chooseFolder()}>
                {t("Choose…")}
              </button>
              {autoBackupDir && (
                <button type="button" className="link" onClick={() => update({ autoBackupDir: "" })}>
                  {t("Default")}
                </button>
              )}
            </span>
          </Row>
          <Row label={t("Last")}>
            <span className="inline-field">
              <span data-testid="backup-last">
                {auto?.last
                  ? t("{when}; {count} backup in the folder|{when}; {count} backups in the folder", { when: dateTimeShort(auto.last), count: auto.count })
                  : t("None yet")}
              </span>
              {auto && auto.count > 0 && (
                <button type="button" className="link" onClick={() => void showInFolder(auto.dir)}>
                  {t("Show in Folder")}
                </button>
              )}
            </span>
          </Row>
        </>
      )}
      <p className="muted">
        {t(
          "A backup has everything but the vault’s secrets: they go only when you back up by hand and give a password. Automatic backups look whether one is due every quarter of an hour.",
        )}
      </p>
    </>
  );
}
