import { deferText } from "../../i18n";
import type { FeatureModule } from "../../ui/feature";
import { chooseRestore, openBackupDialog } from "./actions";
import { automaticBackups } from "./autoBackup";
import { BackupDialog } from "./BackupDialog";
import { DataPage } from "./DataPage";
import { RestoreDialog } from "./RestoreDialog";
import { UpdateButton } from "./UpdateButton";
import { UpdatesPage } from "./UpdatesPage";
import { useUpdates } from "./store";
import { openWhatsNew, startUpdates } from "./updates";
import { WhatsNewDialog } from "./WhatsNewDialog";
import { coreApi } from "../../core/current";

export { UpdateButton } from "./UpdateButton";

export const backupsFeature: FeatureModule = {
  name: "backups",
  start() {
    void startUpdates();
    automaticBackups().start();
  },
  dialogs: [BackupDialog, RestoreDialog, WhatsNewDialog],
  settingsPages: [
    { id: "data", label: deferText("Data"), Page: DataPage },
    { id: "updates", label: deferText("Updates"), Page: UpdatesPage },
  ],
  tabBarItems: [UpdateButton],
  menu: {
    backup: openBackupDialog,
    restore_backup: () => void chooseRestore(),
    check_updates: () => void useUpdates.getState().checkAsked(),
    whats_new: () =>
      void coreApi()
        .appInfo()
        .then((info) => openWhatsNew({ version: info.version, from: null, updated: false, notes: null }))
        .catch(() => {}),
  },
};
