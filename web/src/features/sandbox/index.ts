import { warmWorkers } from "../../scripts";
import type { FeatureModule } from "../../ui/feature";
import { ScriptAccessDialog } from "./ScriptAccessDialog";

export { openScriptAccess } from "./access";

export const sandboxFeature: FeatureModule = {
  name: "sandbox",
  dialogs: [ScriptAccessDialog],
  // The first script run finds its worker started.
  start: warmWorkers,
};
