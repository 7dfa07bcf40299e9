import { deferText } from "../../i18n";
import { coreApi } from "../../core/current";
import type { FeatureModule } from "../../ui/feature";
import { dialogShown, lazyDialog } from "../../ui/lazyView";
import { chooseRestore, openBackupDialog } from "./actions";
import { automaticBackups } from "./autoBackup";
import { DataPage } from "./DataPage";
import { UpdateButton } from "./UpdateButton";
import { UpdatesPage } from "./UpdatesPage";
import { dialogNames, useUpdates } from "./store";
import { openWhatsNew, startUpdates } from "./updates";

export { UpdateButton } from "./UpdateButton";

const BackupDialog = lazyDialog(dialogShown(dialogNames.backup), () => import("./BackupDialog").then((module) => module.BackupDialog));
const RestoreDialog = lazyDialog(dialogShown(dialogNames.restore), () => import("./RestoreDialog").then((module) => module.RestoreDialog));
const WhatsNewDialog = lazyDialog(dialogShown(dialogNames.whatsNew), () => import("./WhatsNewDialog").then((module) => module.WhatsNewDialog));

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
