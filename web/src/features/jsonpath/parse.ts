// Reads a JSONPath expression: RFC 9535 selectors and filters, with the
// parenthesised filters "?(...)" of the older style.
import { parseJson } from "../../json/parse";
import { PathError, type Comparison, type Operand, type Query, type Segment, type Selector, type Test } from "./syntax";

const MAX_INDEX = 2 ** 53 - 1;
const INTEGER = /-?(?:0|[1-9]\d*)/y;
const NUMBER = /-?(?:0|[1-9]\d*)(?:\.\d+)?(?:[eE][+-]?\d+)?/y;
const COMPARISONS: Comparison[] = ["==", "!=", "<=", ">=", "<", ">"];
const QUOTED_ESCAPES: Record<string, string> = { n: "\n", t: "\t", r: "\r", b: "\b", f: "\f" };

function isNameChar(char: string | undefined): boolean {
  return char !== undefined && (/[A-Za-z0-9_$-]/.test(char) || char.charCodeAt(0) >= 0x80);
}

class PathParser {
  at = 0;

  constructor(private readonly text: string) {}

  fail(at = this.at): never {
    throw new PathError(at);
  }

  private blanks() {
    while (/[ \t\n\r]/.test(this.text[this.at] ?? "")) this.at += 1;
  }

  private eat(token: string): boolean {
    if (!this.text.startsWith(token, this.at)) return false;
    this.at += token.length;
    return true;
  }

  private expect(token: string) {
    if (!this.eat(token)) this.fail();
  }

  whole(): Query {
    const query = this.query();
    if (this.at !== this.text.length) this.fail();
    return query;
  }

  query(): Query {
    const root = this.text[this.at];
    if (root !== "$" && root !== "@") this.fail();
    this.at += 1;
    const segments: Segment[] = [];
    for (;;) {
      const before = this.at;
      this.blanks();
      const next = this.text[this.at];
      if (next !== "." && next !== "[") {
        this.at = before;
        return { root, segments };
      }
      segments.push(this.segment());
    }
  }

  private segment(): Segment {
    if (this.eat("..")) {
      if (this.text[this.at] === "[") return { descendants: true, selectors: this.bracket() };
      return { descendants: true, selectors: [this.dotted()] };
    }
    if (this.eat(".")) return { descendants: false, selectors: [this.dotted()] };
    return { descendants: false, selectors: this.bracket() };
  }

  private dotted(): Selector {
    if (this.eat("*")) return { kind: "wildcard" };
    const start = this.at;
    while (isNameChar(this.text[this.at])) this.at += 1;
    if (this.at === start) this.fail();
    return { kind: "name", name: this.text.slice(start, this.at) };
  }

  private bracket(): Selector[] {
    this.expect("[");
    const selectors: Selector[] = [];
    for (;;) {
      this.blanks();
      selectors.push(this.selector());
      this.blanks();
      if (this.eat("]")) return selectors;
      this.expect(",");
    }
  }

  private selector(): Selector {
    const char = this.text[this.at];
    if (char === "'" || char === '"') return { kind: "name", name: this.quoted() };
    if (this.eat("*")) return { kind: "wildcard" };
    if (this.eat("?")) {
      this.blanks();
      return { kind: "filter", test: this.or() };
    }
    const start = this.optionalInteger();
    this.blanks();
    if (this.text[this.at] !== ":") {
      if (start === null) this.fail();
      return { kind: "index", index: start };
    }
    this.at += 1;
    this.blanks();
    const end = this.optionalInteger();
    this.blanks();
    let step: number | null = null;
    if (this.eat(":")) {
      this.blanks();
      step = this.optionalInteger();
    }
    return { kind: "slice", start, end, step };
  }

  private optionalInteger(): number | null {
    INTEGER.lastIndex = this.at;
    const match = INTEGER.exec(this.text);
    if (!match) return null;
    const value = Number(match[0]);
    if (match[0] === "-0" || Math.abs(value) > MAX_INDEX || /[.eE]/.test(this.text[this.at + match[0].length] ?? "")) this.fail();
    this.at += match[0].length;
    return value;
  }

  private quoted(): string {
    const quote = this.text[this.at];
    const start = this.at;
    this.at += 1;
    let out = "";
    for (;;) {
      const char = this.text[this.at];
      if (char === undefined) this.fail(start);
      if (char === quote) {
        this.at += 1;
        return out;
      }
      if (char.charCodeAt(0) < 0x20) this.fail();
      if (char === "\\") out += this.escaped();
      else {
        out += char;
        this.at += 1;
      }
    }
  }

  private escaped(): string {
    const code = this.text[this.at + 1];
    if (code === undefined) this.fail();
    if (code === "u") {
      const unit = this.hexUnit(this.at + 2);
      this.at += 6;
      if (unit >= 0xd800 && unit <= 0xdbff && this.text.startsWith("\\u", this.at)) {
        const low = this.hexUnit(this.at + 2);
        if (low < 0xdc00 || low > 0xdfff) this.fail();
        this.at += 6;
        return String.fromCharCode(unit, low);
      }
      if (unit >= 0xd800 && unit <= 0xdfff) this.fail();
      return String.fromCharCode(unit);
    }
    this.at += 2;
    return QUOTED_ESCAPES[code] ?? code;
  }

  private hexUnit(at: number): number {
    const hex = this.text.slice(at, at + 4);
    if (!/^[0-9a-fA-F]{4}$/.test(hex)) this.fail(at);
    return parseInt(hex, 16);
  }

  private or(): Test {
    let left = this.and();
    for (;;) {
      this.blanks();
      if (!this.eat("||")) return left;
      this.blanks();
      left = { kind: "or", left, right: this.and() };
    }
  }

  private and(): Test {
    let left = this.unary();
    for (;;) {
      this.blanks();
      if (!this.eat("&&")) return left;
      this.blanks();
      left = { kind: "and", left, right: this.unary() };
    }
  }

  private unary(): Test {
    if (this.text[this.at] === "!" && this.text[this.at + 1] !== "=") {
      this.at += 1;
      this.blanks();
      return { kind: "not", test: this.unary() };
    }
    if (this.eat("(")) {
      this.blanks();
      const inner = this.or();
      this.blanks();
      this.expect(")");
      return inner;
    }
    const start = this.at;
    const left = this.operand();
    this.blanks();
    const op = COMPARISONS.find((candidate) => this.text.startsWith(candidate, this.at));
    if (!op) {
      if (left.kind !== "query") this.fail(start);
      return { kind: "exists", query: left.query };
    }
    this.at += op.length;
    this.blanks();
    return { kind: "compare", op, left, right: this.operand() };
  }

  private operand(): Operand {
    const char = this.text[this.at];
    if (char === "$" || char === "@") return { kind: "query", query: this.query() };
    if (char === "'" || char === '"') return { kind: "literal", value: { type: "string", value: this.quoted() } };
    for (const word of ["true", "false", "null"]) {
      if (this.text.startsWith(word, this.at) && !isNameChar(this.text[this.at + word.length])) {
        this.at += word.length;
        return { kind: "literal", value: parseJson(word) };
      }
    }
    NUMBER.lastIndex = this.at;
    const number = NUMBER.exec(this.text);
    if (!number) this.fail();
    this.at += number[0].length;
    return { kind: "literal", value: { type: "number", text: number[0] } };
  }
}

// A user's expression without "$" gets it, as "$" before "." or "[", else "$.";
// error positions count in the text as the user typed it.
export function parsePath(typed: string): Query {
  const trimmed = typed.trim();
  const lead = typed.length - typed.trimStart().length;
  const prefix = trimmed.startsWith("$") ? "" : trimmed.startsWith(".") || trimmed.startsWith("[") ? "$" : "$.";
  try {
    return new PathParser(prefix + trimmed).whole();
  } catch (error) {
    if (error instanceof PathError) throw new PathError(Math.max(0, error.position - prefix.length) + lead);
    throw error;
  }
}
