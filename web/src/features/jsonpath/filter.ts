// Answers one filter request; the parsed body of the last key is kept.
import { parseJson } from "../../json/parse";
import { prettyJson } from "../../json/print";
import type { JsonNode } from "../../json/tree";
import { evaluate } from "./evaluate";
import { parsePath } from "./parse";
import { PathError } from "./syntax";
import type { FilterAnswer, FilterRequest } from "./types";

export class BodyKeeper {
  private kept: { key: string; text: string; node: JsonNode | null } | null = null;

  body(key: string, text: string): JsonNode | null {
    if (this.kept?.key !== key || this.kept.text !== text) {
      let node: JsonNode | null;
      try {
        node = parseJson(text);
      } catch {
        node = null;
      }
      this.kept = { key, text, node };
    }
    return this.kept.node;
  }
}

export function answerFilter({ id, key, text, query }: FilterRequest, keeper: BodyKeeper): FilterAnswer {
  try {
    const path = parsePath(query);
    const body = keeper.body(key, text);
    if (body === null) return { id, ok: false, error: "json" };
    const matches = evaluate(path, body);
    return { id, ok: true, count: matches.length, text: prettyJson({ type: "array", items: matches }) };
  } catch (error) {
    if (error instanceof PathError) return { id, ok: false, error: "path", pos: error.position };
    return { id, ok: false, error: "other", message: error instanceof Error ? error.message : String(error) };
  }
}
