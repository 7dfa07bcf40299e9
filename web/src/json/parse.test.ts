import { describe, expect, it } from "vitest";
import { parseJson } from "./parse";
import { compactJson, prettyJson } from "./print";

describe("parseJson", () => {
  it.each([
    ["1.0", "1.0"],
    ["12345678901234567890123", "12345678901234567890123"],
    ['{"b":1,"a":2,"b":3}', '{"b":1,"a":2,"b":3}'],
    [' [ -0.5e+3 , "x\\u00e9\\n" , true , null ] ', '[-0.5e+3,"xé\\n",true,null]'],
  ])("keeps %s as written", (text, compact) => {
    expect(compactJson(parseJson(text))).toBe(compact);
  });

  it.each([
    ["", 0],
    ["   ", 3],
    ["01", 1],
    ["[1,]", 3],
    ['"a\tb"', 2],
    ["{} x", 3],
    ["{'a':1}", 1],
    ["[1 2]", 3],
    ['"\\x"', 1],
  ])("refuses %j at %i", (text, position) => {
    expect(() => parseJson(text)).toThrow(`Not JSON at ${position}`);
  });

  it("refuses nesting deeper than 1,000 levels", () => {
    expect(() => parseJson("[".repeat(1000) + "]".repeat(1000))).not.toThrow();
    expect(() => parseJson("[".repeat(1001) + "]".repeat(1001))).toThrow("Not JSON at 1000");
  });

  it("prints two spaces per level with numbers as written", () => {
    expect(prettyJson(parseJson('{"a":[1.50,{}],"b":{"c":[]}}'))).toBe('{\n  "a": [\n    1.50,\n    {}\n  ],\n  "b": {\n    "c": []\n  }\n}');
  });
});
