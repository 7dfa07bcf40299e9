import type { FeatureModule } from "../../ui/feature";
import { EnvironmentSelector } from "./EnvironmentSelector";
import { EnvironmentTabView } from "./EnvironmentTabView";
import { UndefinedVariablesCheck } from "./UndefinedVariablesCheck";
import { VariablesTable } from "./VariablesTable";

export const environmentsFeature: FeatureModule = {
  name: "environments",
  tabViews: { environment: EnvironmentTabView },
  VariablesTable,
  tabBarItems: [EnvironmentSelector],
  dialogs: [UndefinedVariablesCheck],
};
