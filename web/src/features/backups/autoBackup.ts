// Automatic backups: asked for a minute after start, then every quarter of an
// hour, and whenever their settings change; the core makes one only when due.
import { coreApi } from "../../core/current";
import { t } from "../../i18n";
import { useSettings, type Settings } from "../../stores/settings";
import { errorText, useUi } from "../../stores/ui";
import { backupStamp, chosenFolder, hoursBetween, keptBackups } from "./stamp";
import { useBackup } from "./store";

export const firstRunMs = 60_000;
export const everyMs = 900_000;

const readAutoState = () => useBackup.getState().readAutoState();

export function automaticBackups() {
  let running = false;
  let failedBefore = false;

  async function run(): Promise<void> {
    const { autoBackup, autoBackupDir, autoBackupKeep } = useSettings.getState();
    if (autoBackup === "off" || running) return;
    running = true;
    try {
      const made = await coreApi().backupAuto(chosenFolder(autoBackupDir), backupStamp(), keptBackups(autoBackupKeep), hoursBetween[autoBackup]);
      failedBefore = false;
      if (made) await readAutoState();
    } catch (error) {
      if (!failedBefore) useUi.getState().toast(t("Cannot make an automatic backup: {error}", { error: errorText(error) }), "error", 12_000);
      failedBefore = true;
    } finally {
      running = false;
    }
  }

  function start(): () => void {
    const watched: (keyof Settings)[] = ["autoBackup", "autoBackupDir", "autoBackupKeep"];
    let repeat: ReturnType<typeof setInterval> | undefined;
    const first = setTimeout(() => {
      void run();
      repeat = setInterval(() => void run(), everyMs);
    }, firstRunMs);
    const stop = useSettings.subscribe((next, previous) => {
      if (watched.some((key) => next[key] !== previous[key])) void run().then(readAutoState);
    });
    return () => {
      clearTimeout(first);
      clearInterval(repeat);
      stop();
    };
  }

  return { run, start };
}
