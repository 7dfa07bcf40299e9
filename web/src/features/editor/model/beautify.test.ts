import { describe, expect, it } from "vitest";
import { beautifyJson, isJsonLike } from "./beautify";

describe("Beautify", () => {
  it("re-indents with two spaces and keeps references", () => {
    expect(beautifyJson('{"id":{{id}},"name":"{{name}} x","tags":[1, {{tag}}],"empty":{},"list":[ ]}')).toBe(
      '{\n  "id": {{id}},\n  "name": "{{name}} x",\n  "tags": [\n    1,\n    {{tag}}\n  ],\n  "empty": {},\n  "list": []\n}',
    );
  });

  it("leaves strings as they are, escapes and separators inside included", () => {
    expect(beautifyJson('{"a":"x, {y}: \\"z\\""}')).toBe('{\n  "a": "x, {y}: \\"z\\""\n}');
  });

  it.each(["{oops", '{"a": }', "not json", "{{a}} {{b}}"])("refuses %j", (text) => {
    expect(isJsonLike(text)).toBe(false);
    expect(beautifyJson(text)).toBeNull();
  });

  it("changes no value", () => {
    const text = '{"n": 1.50e3, "s": "\\u00e9", "b": true, "z": null}';
    expect(JSON.parse(beautifyJson(text)!)).toEqual(JSON.parse(text));
    expect(beautifyJson(text)).toContain("1.50e3");
  });
});
