import { deferText } from "../../i18n";
import { useUi } from "../../stores/ui";
import type { FeatureModule } from "../../ui/feature";
import { AppearancePage } from "./AppearancePage";
import { KeyboardPage } from "./KeyboardPage";
import { NetworkPage } from "./NetworkPage";
import { RequestsPage } from "./RequestsPage";
import { SettingsDialog } from "./SettingsDialog";

export { SettingsDialog } from "./SettingsDialog";

export const settingsFeature: FeatureModule = {
  name: "settings",
  dialogs: [SettingsDialog],
  settingsPages: [
    { id: "appearance", label: deferText("Appearance"), Page: AppearancePage },
    { id: "requests", label: deferText("Requests"), Page: RequestsPage },
    { id: "network", label: deferText("Network"), Page: NetworkPage },
    { id: "keyboard", label: deferText("Keyboard"), Page: KeyboardPage },
  ],
  menu: { settings: () => useUi.getState().openSettings() },
};
