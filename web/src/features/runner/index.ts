// The collection runner: runner tabs and the run engine other features start runs with.
import type { FeatureModule } from "../../ui/feature";
import { useTabs } from "../../stores/tabs";
import { RequestChoice } from "./RequestChoice";
import { lazyView } from "../../ui/lazyView";
import { forgetClosedTabs } from "./tabRun";

export const runnerFeature: FeatureModule = {
  name: "runner",
  tabViews: { runner: lazyView(() => import("./RunnerTabView").then((module) => module.RunnerTabView)) },
  RunResults: lazyView(() => import("./ResultsView").then((module) => module.ResultsView)),
  RunRequestList: RequestChoice,
  start: () => {
    useTabs.subscribe((state, previous) => {
      if (state.tabs !== previous.tabs) forgetClosedTabs(new Set(state.tabs.map((tab) => tab.id)));
    });
  },
};
