import type { FeatureModule } from "../../ui/feature";
import { lazyDialog } from "../../ui/lazyView";
import { DropOverlay } from "./DropOverlay";
import { dialogNames, useImport } from "./store";

// Opened from the menu, or handed dropped paths.
const ImportDialog = lazyDialog(
  (state) => Boolean(state.dialogs[dialogNames.open] || state.dialogs[dialogNames.paths]),
  () => import("./ImportDialog").then((module) => module.ImportDialog),
);

export const importFeature: FeatureModule = {
  name: "import",
  dialogs: [ImportDialog, DropOverlay],
  menu: { import: () => useImport.getState().open() },
};
