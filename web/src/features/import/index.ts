import type { FeatureModule } from "../../ui/feature";
import { openImport } from "./actions";
import { DropOverlay, ImportDialog } from "./ImportDialog";

export { openImport } from "./actions";

export const importFeature: FeatureModule = {
  name: "import",
  dialogs: [ImportDialog, DropOverlay],
  menu: { import: openImport },
};
