// JSON texts of parsed values, numbers as written.
import type { JsonNode } from "./tree";

export function compactJson(node: JsonNode): string {
  switch (node.type) {
    case "null":
      return "null";
    case "boolean":
      return String(node.value);
    case "number":
      return node.text;
    case "string":
      return JSON.stringify(node.value);
    case "array":
      return `[${node.items.map(compactJson).join(",")}]`;
    case "object":
      return `{${node.members.map(([key, value]) => `${JSON.stringify(key)}:${compactJson(value)}`).join(",")}}`;
  }
}

// The lines of a value pretty-printed with two spaces per level.
// The first line carries the key prefix, the last one the trailing comma.
export function prettyLines(node: JsonNode, indent = "", prefix = "", suffix = ""): string[] {
  const lines: string[] = [];
  const walk = (value: JsonNode, pad: string, prefix: string, suffix: string) => {
    const children =
      value.type === "array"
        ? value.items.map((item) => ["", item] as const)
        : value.type === "object"
          ? value.members.map(([key, item]) => [`${JSON.stringify(key)}: `, item] as const)
          : null;
    if (children === null) {
      lines.push(`${pad}${prefix}${compactJson(value)}${suffix}`);
      return;
    }
    const [open, close] = value.type === "array" ? ["[", "]"] : ["{", "}"];
    if (children.length === 0) {
      lines.push(`${pad}${prefix}${open}${close}${suffix}`);
      return;
    }
    lines.push(`${pad}${prefix}${open}`);
    children.forEach(([key, item], index) => walk(item, `${pad}  `, key, index < children.length - 1 ? "," : ""));
    lines.push(`${pad}${close}${suffix}`);
  };
  walk(node, indent, prefix, suffix);
  return lines;
}

export function prettyJson(node: JsonNode): string {
  return prettyLines(node).join("\n");
}
