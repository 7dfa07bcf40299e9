// `useBackup` (automatic-backup state) and `useUpdates` (the updater's status).
import type { BackupAutoState, UpdateStatus } from "../../core/contract";
import { defineStore } from "../../stores/store";

export interface BackupState {
  auto: BackupAutoState | null;
  saving: boolean;
}

export const useBackup = defineStore<BackupState>(() => ({ auto: null, saving: false }));

export interface UpdatesState {
  status: UpdateStatus;
  manual: boolean;
}

export const useUpdates = defineStore<UpdatesState>(() => ({ status: { state: "idle" }, manual: false }));

// The names of this feature's dialogs in the ui store.
export const dialogNames = { backup: "backupOpen", restore: "restore", whatsNew: "whatsNew" } as const;

export interface WhatsNewRequest {
  version: string;
  from: string | null;
  updated: boolean;
  notes: string | null;
}
