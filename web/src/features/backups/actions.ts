// Opening the backup dialog and restoring by hand.
import { coreApi } from "../../core/current";
import { t } from "../../i18n";
import { useSettings } from "../../stores/settings";
import { errorText, useUi } from "../../stores/ui";
import { backupFilters, backupStamp, chosenFolder } from "./stamp";
import { dialogNames } from "./store";

export function openBackupDialog(): void {
  useUi.getState().set({ settingsOpen: false });
  useUi.getState().openDialog(dialogNames.backup, true);
}

export async function chooseRestore(): Promise<void> {
  useUi.getState().set({ settingsOpen: false });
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
