import type { FeatureModule } from "../../ui/feature";
import { PlaceTabView } from "./PlaceTabView";

export const collectionTabsFeature: FeatureModule = {
  name: "collection-tabs",
  tabViews: { collection: PlaceTabView, folder: PlaceTabView },
};
