// The collections' mock servers in the page: their tab, the collection tab's panel and the variable layer.
import type { FeatureModule } from "../../ui/feature";
import { CollectionMockPanel } from "./CollectionMockPanel";
import { mockMenuItems } from "./entries";
import { startMockServices } from "./layer";
import { MockTabView } from "./MockTabView";
import { MockRowMark } from "./RowMark";

export { useMockServers } from "./store";
export { mockPaletteCommand } from "./entries";

export const mockFeature: FeatureModule = {
  name: "mock",
  tabViews: { mock: MockTabView },
  collectionPanels: [{ id: "mock", label: "Mock server", order: 90, Panel: CollectionMockPanel }],
  collectionMenuItems: mockMenuItems,
  treeMarks: [MockRowMark],
  start: startMockServices,
};
