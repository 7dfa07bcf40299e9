import type { FeatureModule } from "../../ui/feature";
import { ScriptAccessDialog } from "./ScriptAccessDialog";

export { openScriptAccess } from "./access";

export const sandboxFeature: FeatureModule = {
  name: "sandbox",
  dialogs: [ScriptAccessDialog],
};
