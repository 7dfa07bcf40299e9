// JSON as written: numbers keep their text, objects keep their members in order
// (duplicate keys included), so a comparison or a filter shows what the server sent.
export type JsonNode =
  | { type: "null" }
  | { type: "boolean"; value: boolean }
  | { type: "number"; text: string }
  | { type: "string"; value: string }
  | { type: "array"; items: JsonNode[] }
  | { type: "object"; members: [string, JsonNode][] };

export type JsonType = JsonNode["type"];

export const MAX_DEPTH = 1000;

export class NotJson extends Error {
  constructor(readonly position: number) {
    super(`Not JSON at ${position}`);
  }
}

// The members of an object by key; a repeated key keeps its last value.
export function membersByKey(node: { members: [string, JsonNode][] }): Map<string, JsonNode> {
  return new Map(node.members);
}
