export { diffBodies } from "./client";
export type { Change, Diff, DiffAnswer, DiffOptions, DiffSide, JsonDiff, Row, Summary, TextDiff } from "./types";
