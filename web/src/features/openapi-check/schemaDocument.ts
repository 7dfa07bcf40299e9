// The schema a body is validated with: the response's schema with the description's
// components beside it, so that references into them resolve. OpenAPI 3.0 schemas
// are read as JSON Schema draft 7: boolean exclusive bounds become numbers, and
// `nullable: true` lets null through, as the description means it.
import type { Description, Schema } from "./types";

type Node = Record<string, unknown>;

const isObject = (value: unknown): value is Node => typeof value === "object" && value !== null && !Array.isArray(value);

function exclusiveBound(node: Node, exclusive: "exclusiveMinimum" | "exclusiveMaximum", bound: "minimum" | "maximum"): void {
  if (typeof node[exclusive] !== "boolean") return;
  if (node[exclusive] === true && typeof node[bound] === "number") {
    node[exclusive] = node[bound];
    delete node[bound];
  } else delete node[exclusive];
}

function allowNull(node: Node): void {
  if (node.nullable !== true) return;
  delete node.nullable;
  if (typeof node.type === "string") node.type = [node.type, "null"];
  else if (Array.isArray(node.type) && !node.type.includes("null")) node.type = [...node.type, "null"];
  if (Array.isArray(node.enum) && !node.enum.includes(null)) node.enum = [...node.enum, null];
  // A nullable schema without a type of its own (a reference, a composition) also takes null.
  if (node.type === undefined && node.enum === undefined) {
    const rest = { ...node };
    for (const key of Object.keys(node)) delete node[key];
    node.anyOf = [{ type: "null" }, rest];
  }
}

// Rewritten in place on a copy: every schema object of the tree, each level once.
function rewriteOlder(value: unknown, depth = 0): void {
  if (depth > 1000) return;
  if (Array.isArray(value)) {
    for (const item of value) rewriteOlder(item, depth + 1);
    return;
  }
  if (!isObject(value)) return;
  for (const member of Object.values(value)) rewriteOlder(member, depth + 1);
  exclusiveBound(value, "exclusiveMinimum", "minimum");
  exclusiveBound(value, "exclusiveMaximum", "maximum");
  allowNull(value);
}

export const isModern = (description: Description): boolean => String(description.openapi ?? "").startsWith("3.1");

export function schemaDocument(schema: Schema, description: Description): Node {
  const document: Node = { allOf: [schema], components: { schemas: description.components?.schemas ?? {} } };
  if (isModern(description)) return document;
  const copy = structuredClone(document);
  rewriteOlder(copy);
  return copy;
}
