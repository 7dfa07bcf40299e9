import type { FeatureModule } from "../../ui/feature";
import { lazyView } from "../../ui/lazyView";
import { useShownCount } from "./useGroups";

export const duplicatesFeature: FeatureModule = {
  name: "duplicates",
  collectionPanels: [{ id: "duplicates", label: "Duplicates", order: 50, Panel: lazyView(() => import("./DuplicatesPanel").then((module) => module.DuplicatesPanel)), useBadge: useShownCount }],
};
