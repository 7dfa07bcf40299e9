import type { FeatureModule } from "../../ui/feature";
import { RequestView } from "./components/RequestView";

export const editorFeature: FeatureModule = {
  name: "editor",
  RequestView,
};
