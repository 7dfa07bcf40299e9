// Value by value comparison of two parsed JSON bodies, with its side-by-side rows.
import { prettyLines } from "../../json/print";
import { membersByKey, type JsonNode } from "../../json/tree";
import { ChangeLog, changeKind, summary } from "./changes";
import { mergedKeys, valuesEqual } from "./equality";
import type { Step } from "./places";
import { RowList } from "./rows";
import { covers, type Rule } from "./rules";
import type { JsonDiff } from "./types";

interface Line {
  pad: string;
  prefix: string;
  suffix: string;
}

class ValueWalk {
  readonly log = new ChangeLog();
  readonly out = new RowList();

  constructor(private readonly rules: readonly Rule[]) {}

  walk(left: JsonNode | undefined, right: JsonNode | undefined, place: Step[], line: Line) {
    const list = (kind: "same" | "left" | "right" | "ignored", node: JsonNode) =>
      this.out.addAll(kind, prettyLines(node, line.pad, line.prefix, line.suffix));
    if (this.rules.length > 0 && covers(this.rules, place)) {
      if (left && right && valuesEqual(left, right)) return list("same", right);
      this.log.recordIgnored(changeKind(left?.type, right?.type, left?.type === right?.type), place, left && summary(left), right && summary(right));
      return list("ignored", (right ?? left)!);
    }
    if (!left || !right) {
      const present = (right ?? left)!;
      this.log.record(right ? "added" : "removed", place, left && summary(left), right && summary(right));
      return list(right ? "right" : "left", present);
    }
    if (left.type === "object" && right.type === "object") return this.objects(left, right, place, line);
    if (left.type === "array" && right.type === "array") return this.arrays(left.items, right.items, place, line);
    if (valuesEqual(left, right)) return list("same", right);
    this.log.record(changeKind(left.type, right.type, left.type === right.type), place, summary(left), summary(right));
    list("left", left);
    list("right", right);
  }

  private container(open: string, close: string, line: Line, children: () => void, empty: boolean) {
    if (empty) return this.out.add("same", `${line.pad}${line.prefix}${open}${close}${line.suffix}`);
    this.out.add("same", `${line.pad}${line.prefix}${open}`);
    children();
    this.out.add("same", `${line.pad}${close}${line.suffix}`);
  }

  private objects(left: Extract<JsonNode, { type: "object" }>, right: Extract<JsonNode, { type: "object" }>, place: Step[], line: Line) {
    const mine = membersByKey(left);
    const theirs = membersByKey(right);
    const keys = mergedKeys([...mine.keys()], [...theirs.keys()]);
    const pad = `${line.pad}  `;
    this.container("{", "}", line, () => {
      keys.forEach((key, index) => {
        const child = { pad, prefix: `${JSON.stringify(key)}: `, suffix: index < keys.length - 1 ? "," : "" };
        this.walk(mine.get(key), theirs.get(key), [...place, key], child);
      });
    }, keys.length === 0);
  }

  private arrays(left: JsonNode[], right: JsonNode[], place: Step[], line: Line) {
    const length = Math.max(left.length, right.length);
    const pad = `${line.pad}  `;
    this.container("[", "]", line, () => {
      for (let index = 0; index < length; index += 1) {
        this.walk(left[index], right[index], [...place, index], { pad, prefix: "", suffix: index < length - 1 ? "," : "" });
      }
    }, length === 0);
  }
}

export function diffValues(left: JsonNode, right: JsonNode, rules: readonly Rule[]): JsonDiff {
  const walk = new ValueWalk(rules);
  walk.walk(left, right, [], { pad: "", prefix: "", suffix: "" });
  const { changes, more, ignored } = walk.log;
  return { kind: "json", changes, more, ignored, rows: walk.out.rows, rowsCut: walk.out.cut };
}
