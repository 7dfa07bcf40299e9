import type { FeatureModule } from "../../ui/feature";
import { TabView } from "./components/TabView";
import { restoreTabsAtStart, newRequest, closeTab, saveTab, useTabs } from "../../stores/tabs";

const active = () => useTabs.getState().activeId;

export const tabsFeature: FeatureModule = {
  name: "tabs",
  restore: restoreTabsAtStart,
  Main: TabView,
  menu: {
    new_request: () => void newRequest(),
    save: () => {
      const id = active();
      if (id) void saveTab(id);
    },
    close_tab: () => {
      const id = active();
      if (id) void closeTab(id);
    },
  },
};
