// `useBackup` (automatic-backup state, backing up by hand) and `useUpdates` (the updater's status and checks).
import type { Backup, BackupAutoState, UpdateStatus } from "../../core/contract";
import { coreApi } from "../../core/current";
import { formatSize, t } from "../../i18n";
import { useSettings } from "../../stores/settings";
import { defineStore } from "../../stores/store";
import { errorText, useUi, withErrorToast } from "../../stores/ui";
import { backupFilters, chosenFolder, defaultBackupName } from "./stamp";

export interface BackupState {
  auto: BackupAutoState | null;
  saving: boolean;
  readAutoState(): Promise<void>;
  // Asks where to save; answers whether a backup was made.
  backUp(password: string | null): Promise<boolean>;
}

export async function showInFolder(path: string): Promise<void> {
  await withErrorToast("Cannot show the file: {error}", () => coreApi().revealFile(path));
}

export const useBackup = defineStore<BackupState>((set) => ({
  auto: null,
  saving: false,
  async readAutoState() {
    try {
      set({ auto: await coreApi().backupAutoState(chosenFolder(useSettings.getState().autoBackupDir)) });
    } catch {
      // a background read: its failure is silent
    }
  },
  async backUp(password) {
    const api = coreApi();
    const path = await api.pickSavePath({ title: t("Save the backup"), defaultPath: defaultBackupName(), filters: backupFilters }).catch(() => null);
    if (!path) return false;
    set({ saving: true });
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
      set({ saving: false });
    }
  },
}));

export interface UpdatesState {
  status: UpdateStatus;
  // Set while a check asked by the user runs: its outcome is told.
  manual: boolean;
  storeStatus(status: UpdateStatus): void;
  checkForUpdates(): Promise<void>;
  checkAsked(): Promise<void>;
}

// What a status tells the user who asked for a check, and whether that ends the check.
function toastFor(status: UpdateStatus, previous: UpdateStatus): boolean {
  const toast = useUi.getState().toast;
  const version = status.version ?? "";
  if (status.state === "upToDate") toast(t("Larkspire is up to date"), "success");
  else if (status.state === "downloading" && previous.state !== "downloading") toast(t("Downloading Larkspire {version}…", { version }));
  else if (status.state === "ready") toast(t("Larkspire {version} is ready: click “Update” to restart", { version }), "success");
  else if (status.state === "error") toast(t("Cannot check for updates: {error}", { error: status.message ?? "" }), "error");
  return status.state === "upToDate" || status.state === "ready" || status.state === "error";
}

export const useUpdates = defineStore<UpdatesState>((set, get) => ({
  status: { state: "idle" },
  manual: false,
  storeStatus(status) {
    const { status: previous, manual } = get();
    set({ status });
    if (manual && toastFor(status, previous)) set({ manual: false });
  },
  async checkForUpdates() {
    try {
      get().storeStatus(await coreApi().updateCheck(useSettings.getState().updateChannel === "beta"));
    } catch (error) {
      get().storeStatus({ state: "error", message: errorText(error) });
    }
  },
  async checkAsked() {
    const { status } = get();
    const toast = useUi.getState().toast;
    if (status.state === "disabled") return toast(t("Updates are off in development builds"));
    if (status.state === "ready") return toast(t("Larkspire {version} is ready: click “Update” to restart", { version: status.version ?? "" }), "success");
    set({ manual: true });
    await get().checkForUpdates();
  },
}));

// The names of this feature's dialogs in the ui store.
export const dialogNames = { backup: "backupOpen", restore: "restore", whatsNew: "whatsNew" } as const;

export interface WhatsNewRequest {
  version: string;
  from: string | null;
  updated: boolean;
  notes: string | null;
}
