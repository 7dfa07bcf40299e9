import { describe, expect, it } from "vitest";
import { csvRecords, parseDataFile, rowOf, rowVariables } from "./dataFile";

describe("parseDataFile", () => {
  it.each([
    ["a header with blanks gives trimmed columns", "a, b\n1,2\n", ["a", "b"], [{ a: "1", b: "2" }]],
    ["a byte-order mark and CRLF", "\ufeffa,b\r\n1,2\r\n3,4", ["a", "b"], [{ a: "1", b: "2" }, { a: "3", b: "4" }]],
    ["quoted commas, doubled quotes and line ends", 'a,b\n"x, ""y""","l1\r\nl2"\n', ["a", "b"], [{ a: 'x, "y"', b: "l1\r\nl2" }]],
    ["blank lines and all-empty records are dropped", "a,b\n\n,\n1,2\n\n", ["a", "b"], [{ a: "1", b: "2" }]],
    ["a lone CR ends a record", "a\r1\r2", ["a"], [{ a: "1" }, { a: "2" }]],
    ["a quote inside a field is ordinary, text after a closing quote is kept", 'a,b\nx"y,"q"z\n', ["a", "b"], [{ a: 'x"y', b: "qz" }]],
    ["missing fields are empty, extra ones dropped, a repeated column keeps the later", "a,b,a\n1\n1,2,3,4\n", ["a", "b"], [{ a: "", b: "" }, { a: "3", b: "2" }]],
    ["JSON by name, a single object", '{"n": 1}', ["n"], [{ n: 1 }]],
    ["JSON by its first character, columns in the order met", ' [{"a":1},{"b":{"c":2},"a":3}]', ["a", "b"], [{ a: 1 }, { b: { c: 2 }, a: 3 }]],
  ])("%s", (_, text, columns, rows) => {
    const file = parseDataFile(text.startsWith("{") ? "rows.json" : "rows.csv", text);
    expect(file.columns).toEqual(columns);
    expect(file.rows).toEqual(rows);
  });

  it.each([
    ["only a header", "rows.csv", "a,b\r\n", "there are no rows in it"],
    ["an empty list", "rows.json", "[]", "there are no rows in it"],
    ["a list of numbers", "rows.json", "[1, 2]", "expected an array of objects"],
    ["a list holding null", "rows.txt", "[{}, null]", "expected an array of objects"],
    ["broken JSON", "rows.JSON", "{oops", /^invalid JSON: /],
  ])("refuses %s", (_, name, text, message) => {
    expect(() => parseDataFile(name, text)).toThrow(message);
  });

  it("keeps a last record without a line end and splits records only outside quotes", () => {
    expect(csvRecords('a,"b\nc"\n1,2')).toEqual([["a", "b\nc"], ["1", "2"]]);
  });
});

describe("iteration rows", () => {
  it("takes row n, then the last row again, and none without a file", () => {
    const file = parseDataFile("d.csv", "n\n1\n2\n3\n");
    expect([0, 1, 2, 3, 4].map((n) => rowOf(file, n).n)).toEqual(["1", "2", "3", "3", "3"]);
    expect(rowOf(null, 0)).toEqual({});
  });

  it("turns values into variable texts", () => {
    expect(rowVariables({ s: "t", n: 2, b: false, o: { a: [1] }, z: null })).toEqual({ s: "t", n: "2", b: "false", o: '{"a":[1]}', z: "" });
  });
});
