import type { FeatureModule } from "../../ui/feature";
import { FilterBar, FilterButton } from "./FilterBar";
import "./jsonpath.css";

export { filterJson } from "./client";

export const jsonpathFeature: FeatureModule = {
  name: "jsonpath",
  BodyFilter: FilterBar,
  bodyToolItems: [FilterButton],
};
