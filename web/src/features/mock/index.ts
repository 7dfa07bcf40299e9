// The collections' mock servers in the page: their tab, the collection tab's panel and the variable layer.
import type { FeatureModule } from "../../ui/feature";
import { mockMenuItems } from "./entries";
import { startMockServices } from "./layer";
import { lazyView } from "../../ui/lazyView";
import { MockRowMark } from "./RowMark";

export { useMockServers } from "./store";
export { mockPaletteCommand } from "./entries";

export const mockFeature: FeatureModule = {
  name: "mock",
  tabViews: { mock: lazyView(() => import("./MockTabView").then((module) => module.MockTabView)) },
  collectionPanels: [{ id: "mock", label: "Mock server", order: 90, Panel: lazyView(() => import("./CollectionMockPanel").then((module) => module.CollectionMockPanel)) }],
  collectionMenuItems: mockMenuItems,
  treeMarks: [MockRowMark],
  start: startMockServices,
};
