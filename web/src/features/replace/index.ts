import { useUi } from "../../stores/ui";
import type { FeatureModule } from "../../ui/feature";
import { ReplaceDialog, replaceDialog } from "./ReplaceDialog";

export const replaceFeature: FeatureModule = {
  name: "replace",
  dialogs: [ReplaceDialog],
  menu: { replace: () => useUi.getState().openDialog(replaceDialog, { kind: "everywhere" }) },
};
