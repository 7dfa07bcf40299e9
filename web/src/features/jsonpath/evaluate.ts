// Evaluates a parsed JSONPath query over an order-keeping JSON value.
import type { JsonNode } from "../../json/tree";
import { valuesEqual } from "../../json/equality";
import type { Operand, Query, Selector, Test } from "./syntax";

function children(node: JsonNode): JsonNode[] {
  if (node.type === "array") return node.items;
  if (node.type === "object") return node.members.map(([, value]) => value);
  return [];
}

function descendantsOf(node: JsonNode, out: JsonNode[]) {
  out.push(node);
  for (const child of children(node)) descendantsOf(child, out);
}

function sliceIndexes(length: number, start: number | null, end: number | null, step: number | null): number[] {
  const by = step ?? 1;
  if (by === 0) return [];
  const normal = (value: number) => (value >= 0 ? value : length + value);
  const indexes: number[] = [];
  if (by > 0) {
    const lower = Math.min(Math.max(normal(start ?? 0), 0), length);
    const upper = Math.min(Math.max(normal(end ?? length), 0), length);
    for (let index = lower; index < upper; index += by) indexes.push(index);
  } else {
    const upper = Math.min(Math.max(start === null ? length - 1 : normal(start), -1), length - 1);
    const lower = Math.min(Math.max(end === null ? -length - 1 : normal(end), -1), length - 1);
    for (let index = upper; lower < index; index += by) indexes.push(index);
  }
  return indexes;
}

class Evaluation {
  constructor(private readonly root: JsonNode) {}

  query(query: Query, current: JsonNode): JsonNode[] {
    let nodes = [query.root === "$" ? this.root : current];
    for (const segment of query.segments) {
      const visited: JsonNode[] = [];
      if (segment.descendants) nodes.forEach((node) => descendantsOf(node, visited));
      else visited.push(...nodes);
      const next: JsonNode[] = [];
      for (const node of visited) for (const selector of segment.selectors) this.select(selector, node, next);
      nodes = next;
    }
    return nodes;
  }

  private select(selector: Selector, node: JsonNode, out: JsonNode[]) {
    switch (selector.kind) {
      case "name":
        if (node.type === "object") {
          for (const [key, value] of node.members) if (key === selector.name) out.push(value);
        } else if (node.type === "array" && /^\d+$/.test(selector.name)) {
          const item = node.items[Number(selector.name)];
          if (item) out.push(item);
        }
        return;
      case "wildcard":
        out.push(...children(node));
        return;
      case "index":
        if (node.type === "array") {
          const item = node.items[selector.index < 0 ? node.items.length + selector.index : selector.index];
          if (item) out.push(item);
        }
        return;
      case "slice":
        if (node.type === "array") {
          for (const index of sliceIndexes(node.items.length, selector.start, selector.end, selector.step)) out.push(node.items[index]);
        }
        return;
      case "filter":
        for (const child of children(node)) if (this.holds(selector.test, child)) out.push(child);
    }
  }

  private holds(test: Test, current: JsonNode): boolean {
    switch (test.kind) {
      case "or":
        return this.holds(test.left, current) || this.holds(test.right, current);
      case "and":
        return this.holds(test.left, current) && this.holds(test.right, current);
      case "not":
        return !this.holds(test.test, current);
      case "exists":
        return this.query(test.query, current).length > 0;
      case "compare":
        return compare(test.op, this.operand(test.left, current), this.operand(test.right, current));
    }
  }

  private operand(operand: Operand, current: JsonNode): JsonNode | undefined {
    return operand.kind === "literal" ? operand.value : this.query(operand.query, current)[0];
  }
}

function less(left: JsonNode | undefined, right: JsonNode | undefined): boolean {
  if (left?.type === "number" && right?.type === "number") return Number(left.text) < Number(right.text);
  if (left?.type === "string" && right?.type === "string") return left.value < right.value;
  return false;
}

function equal(left: JsonNode | undefined, right: JsonNode | undefined): boolean {
  if (left === undefined || right === undefined) return left === right;
  return valuesEqual(left, right);
}

function compare(op: string, left: JsonNode | undefined, right: JsonNode | undefined): boolean {
  switch (op) {
    case "==":
      return equal(left, right);
    case "!=":
      return !equal(left, right);
    case "<":
      return less(left, right);
    case ">":
      return less(right, left);
    case "<=":
      return less(left, right) || equal(left, right);
    default:
      return less(right, left) || equal(left, right);
  }
}

export function evaluate(query: Query, document: JsonNode): JsonNode[] {
  return new Evaluation(document).query(query, document);
}
