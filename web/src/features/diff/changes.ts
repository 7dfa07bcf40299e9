// Collected changes, within their limits, and value summaries.
import { compactJson } from "../../json/print";
import type { JsonNode } from "../../json/tree";
import { pathText, ruleText, type Step } from "./places";
import { LIMITS, type Change, type Summary } from "./types";

const SUMMARY_CHARS = 160;

export function summary(node: JsonNode): Summary {
  if (node.type === "object") return { kind: "object", size: node.members.length };
  if (node.type === "array") return { kind: "array", size: node.items.length };
  const text = compactJson(node);
  return text.length > SUMMARY_CHARS ? { kind: "value", text: text.slice(0, SUMMARY_CHARS), cut: true } : { kind: "value", text, cut: false };
}

export function changeKind(left: string | undefined, right: string | undefined, sameType: boolean): Change["kind"] {
  if (left === undefined) return "added";
  if (right === undefined) return "removed";
  return !sameType && left !== "null" && right !== "null" ? "type" : "changed";
}

export class ChangeLog {
  readonly changes: Change[] = [];
  readonly ignored: Change[] = [];
  more = 0;

  record(kind: Change["kind"], place: readonly Step[], left?: Summary, right?: Summary) {
    if (this.changes.length >= LIMITS.changes) this.more += 1;
    else this.changes.push(entry(kind, place, left, right));
  }

  recordIgnored(kind: Change["kind"], place: readonly Step[], left?: Summary, right?: Summary) {
    if (this.ignored.length < LIMITS.ignored) this.ignored.push(entry(kind, place, left, right));
  }
}

function entry(kind: Change["kind"], place: readonly Step[], left?: Summary, right?: Summary): Change {
  const change: Change = { kind, path: pathText(place), rule: ruleText(place) };
  if (left) change.left = left;
  if (right) change.right = right;
  return change;
}
