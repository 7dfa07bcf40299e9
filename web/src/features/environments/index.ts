import type { FeatureModule } from "../../ui/feature";
import { EnvironmentSelector } from "./EnvironmentSelector";
import { lazyView } from "../../ui/lazyView";
import { UndefinedVariablesCheck } from "./UndefinedVariablesCheck";
import { VariablesTable } from "./VariablesTable";

export const environmentsFeature: FeatureModule = {
  name: "environments",
  tabViews: { environment: lazyView(() => import("./EnvironmentTabView").then((module) => module.EnvironmentTabView)) },
  VariablesTable,
  tabBarItems: [EnvironmentSelector],
  dialogs: [UndefinedVariablesCheck],
};
