import { useUi } from "../../stores/ui";
import type { FeatureModule } from "../../ui/feature";
import { dialogShown, lazyDialog } from "../../ui/lazyView";
import { replaceDialog } from "./dialog";

const ReplaceDialog = lazyDialog(dialogShown(replaceDialog), () => import("./ReplaceDialog").then((module) => module.ReplaceDialog));

export const replaceFeature: FeatureModule = {
  name: "replace",
  dialogs: [ReplaceDialog],
  menu: { replace: () => useUi.getState().openDialog(replaceDialog, { kind: "everywhere" }) },
};
