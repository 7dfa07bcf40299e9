// The parsed form of a JSONPath expression.
import type { JsonNode } from "../../json/tree";

export interface Query {
  root: "$" | "@";
  segments: Segment[];
}

export interface Segment {
  descendants: boolean;
  selectors: Selector[];
}

export type Selector =
  | { kind: "name"; name: string }
  | { kind: "wildcard" }
  | { kind: "index"; index: number }
  | { kind: "slice"; start: number | null; end: number | null; step: number | null }
  | { kind: "filter"; test: Test };

export type Comparison = "==" | "!=" | "<=" | ">=" | "<" | ">";

export type Operand = { kind: "query"; query: Query } | { kind: "literal"; value: JsonNode };

export type Test =
  | { kind: "or" | "and"; left: Test; right: Test }
  | { kind: "not"; test: Test }
  | { kind: "exists"; query: Query }
  | { kind: "compare"; op: Comparison; left: Operand; right: Operand };

export class PathError extends Error {
  constructor(readonly position: number) {
    super(`The expression has an error at ${position}`);
  }
}
