import type { FeatureModule } from "../../ui/feature";
import { CompareButton, followClosedTabs, HistoryCompareRequest } from "./CompareButton";
import { lazyView } from "../../ui/lazyView";
import { useComparing } from "./compareStore";
import "./compare.css";

export { diffBodies } from "./client";
export type { Change, Diff, DiffAnswer, DiffOptions, DiffSide, JsonDiff, Row, Summary, TextDiff } from "./types";

export const diffFeature: FeatureModule = {
  name: "diff",
  responseBarItems: [CompareButton],
  responseCovers: [{ useCovering: useComparing, View: lazyView(() => import("./CompareView").then((module) => module.CompareView)) }],
  dialogs: [HistoryCompareRequest],
  start: () => {
    followClosedTabs();
  },
};
