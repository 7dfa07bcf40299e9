// The collections' mock servers in the page: their tab, the collection tab's panel and the variable layer.
import type { FeatureModule } from "../../ui/feature";
import { CollectionMockPanel } from "./CollectionMockPanel";
import { startMockServices } from "./layer";
import { MockTabView } from "./MockTabView";

export { useMockServers } from "./store";

export const mockFeature: FeatureModule = {
  name: "mock",
  tabViews: { mock: MockTabView },
  collectionPanels: [{ id: "mock", label: "Mock server", order: 90, Panel: CollectionMockPanel }],
  start: startMockServices,
};
