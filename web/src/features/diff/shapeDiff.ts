// Comparison of the shapes of two parsed JSON bodies: types, members and item shapes.
import type { JsonNode, JsonType } from "../../json/tree";
import { ChangeLog } from "./changes";
import { mergedKeys } from "./equality";
import { ANY_ITEM, type Step } from "./places";
import { covers, type Rule } from "./rules";
import type { Change, JsonDiff } from "./types";

interface Shape {
  types: Set<JsonType>;
  members: Map<string, Shape>;
  items: Shape | null;
}

const TYPE_ORDER: JsonType[] = ["object", "array", "string", "number", "boolean", "null"];

function emptyShape(): Shape {
  return { types: new Set(), members: new Map(), items: null };
}

function addTo(shape: Shape, node: JsonNode): Shape {
  shape.types.add(node.type);
  if (node.type === "object") {
    for (const [key, value] of node.members) shape.members.set(key, addTo(shape.members.get(key) ?? emptyShape(), value));
  } else if (node.type === "array") {
    for (const item of node.items) shape.items = addTo(shape.items ?? emptyShape(), item);
  }
  return shape;
}

export function shapeOf(node: JsonNode): Shape {
  return addTo(emptyShape(), node);
}

function typeList(shape: Shape, withNull: boolean): string[] {
  return TYPE_ORDER.filter((type) => shape.types.has(type) && (withNull || type !== "null"));
}

function typesSummary(shape: Shape) {
  return { kind: "types" as const, types: typeList(shape, true) };
}

class ShapeWalk {
  readonly log = new ChangeLog();

  constructor(private readonly rules: readonly Rule[]) {}

  walk(left: Shape | undefined, right: Shape | undefined, place: Step[]) {
    if (this.rules.length > 0 && covers(this.rules, place)) return this.ignoredPlace(left, right, place);
    if (!left || !right) {
      return this.log.record(right ? "added" : "removed", place, left && typesSummary(left), right && typesSummary(right));
    }
    this.compare(left, right, place);
  }

  private ignoredPlace(left: Shape | undefined, right: Shape | undefined, place: Step[]) {
    if (!left || !right) {
      return this.log.recordIgnored(right ? "added" : "removed", place, left && typesSummary(left), right && typesSummary(right));
    }
    const alone = new ShapeWalk([]);
    alone.compare(left, right, place);
    if (alone.log.changes.length === 0) return;
    const kind: Change["kind"] = typeList(left, false).join("|") !== typeList(right, false).join("|") ? "type" : "changed";
    this.log.recordIgnored(kind, place, typesSummary(left), typesSummary(right));
  }

  private compare(left: Shape, right: Shape, place: Step[]) {
    const leftTypes = typeList(left, false).join("|");
    const rightTypes = typeList(right, false).join("|");
    if (leftTypes !== "" && rightTypes !== "" && leftTypes !== rightTypes) this.log.record("type", place, typesSummary(left), typesSummary(right));
    if (left.types.has("object") && right.types.has("object")) {
      for (const key of mergedKeys([...left.members.keys()], [...right.members.keys()])) {
        this.walk(left.members.get(key), right.members.get(key), [...place, key]);
      }
    }
    const bothArrays = left.types.has("array") && right.types.has("array");
    if (bothArrays && (left.items || right.items)) this.walk(left.items ?? undefined, right.items ?? undefined, [...place, ANY_ITEM]);
  }
}

export function diffShapes(left: JsonNode, right: JsonNode, rules: readonly Rule[]): JsonDiff {
  const walk = new ShapeWalk(rules);
  walk.walk(shapeOf(left), shapeOf(right), []);
  const { changes, more, ignored } = walk.log;
  return { kind: "json", changes, more, ignored, rows: [], rowsCut: false };
}
