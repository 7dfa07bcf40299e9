import type { FeatureModule } from "../../ui/feature";
import { DocsTabView } from "./DocsTabView";

export const docsFeature: FeatureModule = {
  name: "docs",
  tabViews: { docs: DocsTabView },
};
