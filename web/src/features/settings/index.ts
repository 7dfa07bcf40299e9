import { deferText, loadLanguages } from "../../i18n";
import { useUi } from "../../stores/ui";
import type { FeatureModule } from "../../ui/feature";
import { lazyDialog, lazyView } from "../../ui/lazyView";

const pages = {
  appearance: lazyView(() => import("./AppearancePage").then((module) => module.AppearancePage)),
  requests: lazyView(() => import("./RequestsPage").then((module) => module.RequestsPage)),
  network: lazyView(() => import("./NetworkPage").then((module) => module.NetworkPage)),
  keyboard: lazyView(() => import("./KeyboardPage").then((module) => module.KeyboardPage)),
};

// The pages arrive with the dialog, so going from one to another shows no loading state,
// and so do the languages, so a language chosen there shows at once.
const SettingsDialog = lazyDialog(
  (state) => state.settingsOpen,
  () =>
    Promise.all([import("./SettingsDialog"), ...Object.values(pages).map((page) => page.preload()), loadLanguages().catch(() => {})]).then(([module]) => module.SettingsDialog),
);

export const settingsFeature: FeatureModule = {
  name: "settings",
  dialogs: [SettingsDialog],
  settingsPages: [
    { id: "appearance", label: deferText("Appearance"), Page: pages.appearance },
    { id: "requests", label: deferText("Requests"), Page: pages.requests },
    { id: "network", label: deferText("Network"), Page: pages.network },
    { id: "keyboard", label: deferText("Keyboard"), Page: pages.keyboard },
  ],
  menu: { settings: () => useUi.getState().openSettings() },
};
