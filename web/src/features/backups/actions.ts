// Backing up and restoring by hand.
import type { Backup } from "../../core/contract";
import { coreApi } from "../../core/current";
import { formatSize, t } from "../../i18n";
import { useSettings } from "../../stores/settings";
import { errorText, useUi, withErrorToast } from "../../stores/ui";
import { backupFilters, backupStamp, chosenFolder, defaultBackupName } from "./stamp";
import { dialogNames, useBackup } from "./store";

export async function showInFolder(path: string): Promise<void> {
  await withErrorToast("Cannot show the file: {error}", () => coreApi().revealFile(path));
}

export function openBackupDialog(): void {
  useUi.setState({ settingsOpen: false });
  useUi.getState().openDialog(dialogNames.backup, true);
}

// Asks where to save; answers whether a backup was made.
export async function backUp(password: string | null): Promise<boolean> {
  const api = coreApi();
  const path = await api.pickSavePath({ title: t("Save the backup"), defaultPath: defaultBackupName(), filters: backupFilters }).catch(() => null);
  if (!path) return false;
  useBackup.setState({ saving: true });
  try {
    const backup: Backup = await api.backupCreate(path, password);
    useUi.getState().toast(t("Backup saved, {size}", { size: formatSize(backup.size) }), "success", 8000, {
      label: t("Show in Folder"),
      run: () => void showInFolder(backup.path),
    });
    useUi.getState().closeDialog(dialogNames.backup);
    return true;
  } catch (error) {
    useUi.getState().toast(t("Cannot back up: {error}", { error: errorText(error) }), "error", 9000);
    return false;
  } finally {
    useBackup.setState({ saving: false });
  }
}

export async function chooseRestore(): Promise<void> {
  useUi.setState({ settingsOpen: false });
  const api = coreApi();
  const chosen = await api.pickPaths({ title: t("Choose a backup"), filters: backupFilters, multiple: false }).catch(() => null);
  const path = chosen?.[0];
  if (!path) return;
  try {
    useUi.getState().openDialog(dialogNames.restore, await api.backupInspect(path));
  } catch (error) {
    useUi.getState().toast(errorText(error), "error", 9000);
  }
}

// The core replaces the data and restarts; a failure is answered as its message.
export async function restore(path: string, password: string): Promise<string | null> {
  try {
    await coreApi().backupRestore(path, password || null, backupStamp(), chosenFolder(useSettings.getState().autoBackupDir));
    return null;
  } catch (error) {
    return errorText(error);
  }
}
