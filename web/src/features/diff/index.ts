import type { FeatureModule } from "../../ui/feature";
import { CompareButton, followClosedTabs, HistoryCompareRequest } from "./CompareButton";
import { CompareView, useComparing } from "./CompareView";
import "./compare.css";

export { diffBodies } from "./client";
export type { Change, Diff, DiffAnswer, DiffOptions, DiffSide, JsonDiff, Row, Summary, TextDiff } from "./types";

export const diffFeature: FeatureModule = {
  name: "diff",
  responseBarItems: [CompareButton],
  responseCovers: [{ useCovering: useComparing, View: CompareView }],
  dialogs: [HistoryCompareRequest],
  start: () => {
    followClosedTabs();
  },
};
