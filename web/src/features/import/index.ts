import type { FeatureModule } from "../../ui/feature";
import { DropOverlay, ImportDialog } from "./ImportDialog";
import { useImport } from "./store";

export const importFeature: FeatureModule = {
  name: "import",
  dialogs: [ImportDialog, DropOverlay],
  menu: { import: () => useImport.getState().open() },
};
