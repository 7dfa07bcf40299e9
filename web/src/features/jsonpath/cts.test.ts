// The RFC 9535 compliance suite's cases for what this filter reads (vendored in
// suites/cts.json), less those where its grammar is knowingly wider.
import { describe, expect, it } from "vitest";
import { parseJson } from "../../json/parse";
import { evaluate } from "./evaluate";
import { parsePath } from "./parse";
import suite from "./suites/cts.json";

interface Case {
  name: string;
  selector: string;
  document?: unknown;
  result?: unknown[];
  results?: unknown[][];
  invalid_selector?: boolean;
}

// Accepted here on purpose: blanks around the expression are trimmed, a name after
// "." may start with a digit, and a comparison takes a query's first match.
const WIDER = new Set([
  "basic, no leading whitespace",
  "basic, no trailing whitespace",
  "basic, name shorthand, number",
  "filter, non-singular query in comparison, slice",
  "filter, non-singular query in comparison, all children",
  "filter, non-singular query in comparison, descendants",
  "filter, non-singular query in comparison, combined",
]);

const cases = (suite.tests as Case[]).filter((test) => !WIDER.has(test.name));

function run(test: Case): unknown[] {
  const matches = evaluate(parsePath(test.selector), parseJson(JSON.stringify(test.document)));
  return matches.map((node) => JSON.parse(JSON.stringify(nodeValue(node))));
}

function nodeValue(node: ReturnType<typeof parseJson>): unknown {
  switch (node.type) {
    case "null":
      return null;
    case "number":
      return Number(node.text);
    case "array":
      return node.items.map(nodeValue);
    case "object":
      return Object.fromEntries(node.members.map(([key, value]) => [key, nodeValue(value)]));
    default:
      return node.value;
  }
}

describe("the JSONPath compliance suite", () => {
  it("keeps most of its cases", () => {
    expect(cases.length).toBeGreaterThan(170);
  });

  it.each(cases.map((test) => [test.name, test] as const))("%s", (_name, test) => {
    if (test.invalid_selector) {
      expect(() => parsePath(test.selector)).toThrow();
      return;
    }
    const got = run(test);
    if (test.results) expect(test.results).toContainEqual(got);
    else expect(got).toEqual(test.result);
  });
});
