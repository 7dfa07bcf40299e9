import type { FeatureModule } from "../../ui/feature";
import { DuplicatesPanel } from "./DuplicatesPanel";
import { useShownCount } from "./useGroups";

export const duplicatesFeature: FeatureModule = {
  name: "duplicates",
  collectionPanels: [{ id: "duplicates", label: "Duplicates", order: 50, Panel: DuplicatesPanel, useBadge: useShownCount }],
};
