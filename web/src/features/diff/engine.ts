// Chooses the comparison of two bodies: JSON when both parse, else line by line.
import { parseJson } from "../../json/parse";
import type { JsonNode } from "../../json/tree";
import { parseRules } from "./rules";
import { diffShapes } from "./shapeDiff";
import { diffLines } from "./textDiff";
import type { Diff, DiffOptions, DiffSide } from "./types";
import { diffValues } from "./valueDiff";

const CACHED_PARSES = 4;

function parseOrNull(text: string): JsonNode | null {
  try {
    return parseJson(text);
  } catch {
    return null;
  }
}

// The last few parses by body key; a text that is not JSON is kept as null.
export class ParseCache {
  private readonly entries = new Map<string, { text: string; node: JsonNode | null }>();

  parse(side: DiffSide): JsonNode | null {
    const kept = this.entries.get(side.key);
    if (kept && kept.text === side.text) return kept.node;
    const node = parseOrNull(side.text);
    this.entries.delete(side.key);
    this.entries.set(side.key, { text: side.text, node });
    if (this.entries.size > CACHED_PARSES) this.entries.delete(this.entries.keys().next().value!);
    return node;
  }
}

export function diffBodiesNow(left: DiffSide, right: DiffSide, options: DiffOptions, cache = new ParseCache()): Diff {
  const leftNode = cache.parse(left);
  const rightNode = leftNode === null ? null : cache.parse(right);
  if (leftNode === null || rightNode === null) return diffLines(left.text, right.text);
  const rules = parseRules(options.ignore);
  return options.structure ? diffShapes(leftNode, rightNode, rules) : diffValues(leftNode, rightNode, rules);
}
