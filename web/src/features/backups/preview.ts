// The browser preview's backups and updater.
import type { Backup, BackupManifest, UpdateStatus } from "../../core/contract";
import { previewVersion } from "../../preview/app";
import { previewSlot } from "../../preview/data";
import type { PreviewModule } from "../../preview/transport";

export const previewBackupPassword = "larkspire-sample";

interface BackupPreview {
  made: Map<string, Backup>;
  lastAuto: number | null;
  // A backup from elsewhere was made three days before the preview started, whenever it is inspected.
  elsewhereMadeAt: number;
}

function manifestOf(data: { items: Map<string, { kind: string }>; collections: Map<string, unknown>; environments: Map<string, unknown> }, vault: boolean): BackupManifest {
  return {
    app: "Larkspire",
    version: previewVersion,
    schema: 1,
    createdAt: Date.now(),
    vault,
    counts: {
      collections: data.collections.size,
      requests: [...data.items.values()].filter((item) => item.kind === "request").length,
      environments: data.environments.size,
      history: 0,
      cookies: 0,
    },
  };
}

const folderOf = (dir: string | null) => dir ?? "(browser preview)/Backups";

const updateStatus = (): UpdateStatus =>
  localStorage.getItem("lk-mock-update") !== null
    ? { state: "ready", version: "0.2.0", checkedAt: Date.now(), message: null, percent: null, notes: "Faster import" }
    : { state: "disabled", version: null, checkedAt: null, message: null, percent: null, notes: null };

export const preview: PreviewModule = ({ data }) => {
  const state = previewSlot<BackupPreview>(data, "backups", () => ({ made: new Map(), lastAuto: null, elsewhereMadeAt: Date.now() - 3 * 86_400_000 }));
  const make = (path: string, vault: boolean): Backup => {
    const backup = { path, size: 180_000 + data.items.size * 1_200, manifest: manifestOf(data, vault) };
    state.made.set(path, backup);
    return backup;
  };
  return {
    backup_create: ({ path, password }) => make(path, Boolean(password)),
    backup_inspect: ({ path }) => {
      if (!path.toLowerCase().endsWith(".zip")) throw "This file is not a Larkspire backup.";
      return state.made.get(path) ?? { path, size: 1_572_864, manifest: { ...manifestOf(data, true), createdAt: state.elsewhereMadeAt } };
    },
    backup_restore: ({ password }) => {
      if (password !== previewBackupPassword) throw "The password does not open the vault’s secrets.";
      setTimeout(() => location.reload(), 50);
      return null;
    },
    backup_auto: ({ dir, stamp, everyHours }) => {
      if (state.lastAuto !== null && Date.now() - state.lastAuto < everyHours * 3_600_000) return null;
      state.lastAuto = Date.now();
      return make(`${folderOf(dir)}/Larkspire auto-backup ${stamp}.zip`, false);
    },
    backup_auto_state: ({ dir }) => {
      const folder = folderOf(dir);
      const kept = [...state.made.values()].filter((backup) => backup.path.startsWith(`${folder}/Larkspire auto-backup `));
      return { dir: folder, count: kept.length, last: kept.length > 0 ? Math.max(...kept.map((backup) => backup.manifest.createdAt)) : null };
    },
    update_status: () => updateStatus(),
    update_check: () => ({ ...updateStatus(), checkedAt: Date.now() }),
    update_install: () => {
      setTimeout(() => location.reload(), 50);
      return null;
    },
  };
};
