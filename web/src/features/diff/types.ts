// Messages and results of the response comparison worker.
export type Summary =
  | { kind: "object"; size: number }
  | { kind: "array"; size: number }
  | { kind: "value"; text: string; cut: boolean }
  | { kind: "types"; types: string[] };

export interface Change {
  kind: "added" | "removed" | "changed" | "type";
  path: string;
  rule: string;
  left?: Summary;
  right?: Summary;
}

export interface Row {
  kind: "same" | "left" | "right" | "ignored";
  text: string;
}

export interface JsonDiff {
  kind: "json";
  changes: Change[];
  more: number;
  ignored: Change[];
  rows: Row[];
  rowsCut: boolean;
}

export interface TextDiff {
  kind: "text";
  rows: Row[];
  rowsCut: boolean;
  changed: number;
}

export type Diff = JsonDiff | TextDiff;

export interface DiffOptions {
  structure: boolean;
  ignore: string[];
}

export interface DiffSide {
  key: string;
  text: string;
}

export interface DiffRequest {
  id: number;
  left: DiffSide;
  right: DiffSide;
  options: DiffOptions;
}

export type DiffAnswer = { id: number; ok: true; diff: Diff } | { id: number; ok: false; message: string };

export const LIMITS = { rows: 100_000, changes: 2_000, ignored: 2_000, cells: 4_000_000 };
