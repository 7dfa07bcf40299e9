import type { FeatureModule } from "../../ui/feature";
import { ExampleChips, ExamplesButton, SaveExampleButton } from "./ExampleButtons";
import { lazyView } from "../../ui/lazyView";
import { useShowsExample } from "./examples";
import { makeHistoryList } from "./HistoryList";
import { historyEntryMenu } from "./entryMenu";

export { openHistoryEntry } from "./openEntry";

export const historyFeature: FeatureModule = {
  name: "history",
  sidebarSections: { history: makeHistoryList(historyEntryMenu) },
  emptyResponseItems: [ExampleChips],
  responseBarItems: [ExamplesButton],
  bodyToolItems: [SaveExampleButton],
  responseCovers: [{ useCovering: useShowsExample, View: lazyView(() => import("./ExampleView").then((module) => module.ExampleView)) }],
};
