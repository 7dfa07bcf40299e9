// A strict JSON parser that keeps number texts and member order.
import { MAX_DEPTH, NotJson, type JsonNode } from "./tree";

const NUMBER = /-?(?:0|[1-9]\d*)(?:\.\d+)?(?:[eE][+-]?\d+)?/y;
// eslint-disable-next-line no-control-regex -- a control character ends a run and is refused
const PLAIN_RUN = /[^"\\\u0000-\u001f]*/y;
const ESCAPES: Record<string, string> = { '"': '"', "\\": "\\", "/": "/", b: "\b", f: "\f", n: "\n", r: "\r", t: "\t" };

class Parser {
  private at = 0;

  constructor(private readonly text: string) {}

  document(): JsonNode {
    this.skipBlanks();
    const value = this.value(1);
    this.skipBlanks();
    if (this.at !== this.text.length) this.fail();
    return value;
  }

  private fail(): never {
    throw new NotJson(this.at);
  }

  private skipBlanks() {
    const text = this.text;
    let at = this.at;
    for (;;) {
      const code = text.charCodeAt(at);
      if (code !== 0x20 && code !== 0x0a && code !== 0x0d && code !== 0x09) break;
      at += 1;
    }
    this.at = at;
  }

  private expect(char: string) {
    if (this.text[this.at] !== char) this.fail();
    this.at += 1;
  }

  private value(depth: number): JsonNode {
    if (depth > MAX_DEPTH) this.fail();
    const char = this.text[this.at];
    if (char === "{") return this.object(depth);
    if (char === "[") return this.array(depth);
    if (char === '"') return { type: "string", value: this.string() };
    if (this.text.startsWith("true", this.at)) return this.word(4, { type: "boolean", value: true });
    if (this.text.startsWith("false", this.at)) return this.word(5, { type: "boolean", value: false });
    if (this.text.startsWith("null", this.at)) return this.word(4, { type: "null" });
    return { type: "number", text: this.number() };
  }

  private word(length: number, node: JsonNode): JsonNode {
    this.at += length;
    return node;
  }

  private number(): string {
    NUMBER.lastIndex = this.at;
    const match = NUMBER.exec(this.text);
    if (!match) this.fail();
    this.at += match[0].length;
    return match[0];
  }

  private string(): string {
    this.expect('"');
    let out = "";
    for (;;) {
      PLAIN_RUN.lastIndex = this.at;
      const run = PLAIN_RUN.exec(this.text)![0];
      out += run;
      this.at += run.length;
      const char = this.text[this.at];
      if (char === '"') {
        this.at += 1;
        return out;
      }
      if (char !== "\\") this.fail();
      out += this.escape();
    }
  }

  private escape(): string {
    const code = this.text[this.at + 1];
    if (code === "u") {
      const hex = this.text.slice(this.at + 2, this.at + 6);
      if (!/^[0-9a-fA-F]{4}$/.test(hex)) this.fail();
      this.at += 6;
      return String.fromCharCode(parseInt(hex, 16));
    }
    const plain = code === undefined ? undefined : ESCAPES[code];
    if (plain === undefined) this.fail();
    this.at += 2;
    return plain;
  }

  private array(depth: number): JsonNode {
    this.expect("[");
    const items: JsonNode[] = [];
    this.skipBlanks();
    if (this.text[this.at] === "]") {
      this.at += 1;
      return { type: "array", items };
    }
    for (;;) {
      this.skipBlanks();
      items.push(this.value(depth + 1));
      this.skipBlanks();
      if (this.text[this.at] === "]") break;
      this.expect(",");
    }
    this.at += 1;
    return { type: "array", items };
  }

  private object(depth: number): JsonNode {
    this.expect("{");
    const members: [string, JsonNode][] = [];
    this.skipBlanks();
    if (this.text[this.at] === "}") {
      this.at += 1;
      return { type: "object", members };
    }
    for (;;) {
      this.skipBlanks();
      const key = this.string();
      this.skipBlanks();
      this.expect(":");
      this.skipBlanks();
      members.push([key, this.value(depth + 1)]);
      this.skipBlanks();
      if (this.text[this.at] === "}") break;
      this.expect(",");
    }
    this.at += 1;
    return { type: "object", members };
  }
}

// Parses a JSON text; a blank text, text after the value, a control character
// in a string or nesting deeper than 1,000 levels is not JSON.
export function parseJson(text: string): JsonNode {
  return new Parser(text).document();
}
