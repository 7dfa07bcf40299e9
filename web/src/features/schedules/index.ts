// Schedules: collections and folders run on a timer while the page is open.
import { useWorkspace } from "../../stores/workspace";
import type { FeatureModule } from "../../ui/feature";
import { followWorkspace, loadSchedules } from "./actions";
import { refreshPermission } from "./notices";
import { ScheduleMark } from "./ScheduleMark";
import { lazyView } from "../../ui/lazyView";

export const schedulesFeature: FeatureModule = {
  name: "schedules",
  tabViews: { schedule: lazyView(() => import("./ScheduleTabView").then((module) => module.ScheduleTabView)) },
  treeMarks: [ScheduleMark],
  start: () => {
    void loadSchedules();
    useWorkspace.subscribe((state, previous) => {
      if (state.ready && (state.items !== previous.items || state.collections !== previous.collections)) followWorkspace();
    });
    window.addEventListener("focus", () => void refreshPermission());
  },
};
