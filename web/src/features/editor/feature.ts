import { preloadEditors } from "../../ui/code";
import type { FeatureModule } from "../../ui/feature";
import { PlaceAuthView } from "./components/PlaceAuthView";
import { RequestPreviewDialog } from "./components/RequestPreviewDialog";
import { RequestView } from "./components/RequestView";
import { DefineVarsDialog } from "./define/DefineVarsDialog";

export const editorFeature: FeatureModule = {
  name: "editor",
  load: preloadEditors,
  RequestView,
  AuthView: PlaceAuthView,
  dialogs: [DefineVarsDialog, RequestPreviewDialog],
};
