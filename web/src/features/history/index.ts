import type { FeatureModule } from "../../ui/feature";
import { ExampleChips, ExamplesButton, SaveExampleButton } from "./ExampleButtons";
import { ExampleView, useShowsExample } from "./ExampleView";
import { makeHistoryList } from "./HistoryList";
import { historyEntryMenu } from "./entryMenu";

export { openHistoryEntry } from "./openEntry";

export const historyFeature: FeatureModule = {
  name: "history",
  sidebarSections: { history: makeHistoryList(historyEntryMenu) },
  emptyResponseItems: [ExampleChips],
  responseBarItems: [ExamplesButton],
  bodyToolItems: [SaveExampleButton],
  responseCovers: [{ useCovering: useShowsExample, View: ExampleView }],
};
