import type { FeatureModule } from "../../ui/feature";
import { lazyView } from "../../ui/lazyView";

export const docsFeature: FeatureModule = {
  name: "docs",
  tabViews: { docs: lazyView(() => import("./DocsTabView").then((module) => module.DocsTabView)) },
};
