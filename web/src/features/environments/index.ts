import type { FeatureModule } from "../../ui/feature";
import { EnvironmentTabView } from "./EnvironmentTabView";

export const environmentsFeature: FeatureModule = {
  name: "environments",
  tabViews: { environment: EnvironmentTabView },
};
