import { describe, expect, it } from "vitest";
import { diffBodiesNow } from "./engine";
import { parseRule, covers } from "./rules";
import { pathText } from "./places";
import type { Diff, JsonDiff, TextDiff } from "./types";

const values = { structure: false, ignore: [] as string[] };
const shapes = { structure: true, ignore: [] as string[] };

function diff(left: string, right: string, options = values): Diff {
  return diffBodiesNow({ key: "l", text: left }, { key: "r", text: right }, options);
}

const json = (left: string, right: string, options = values) => diff(left, right, options) as JsonDiff;
const kinds = (result: JsonDiff) => result.changes.map((change) => `${change.kind} ${change.path}`);

describe("value comparison", () => {
  it.each([
    ["key order only", '{"a":1,"b":[1,2]}', '{"b":[1,2],"a":1}', []],
    ["1.0 and 1", "[1.0, 1e0, 0.10]", "[1, 1, 0.1]", []],
    ["20 digits differing at the end", "[12345678901234567890]", "[12345678901234567891]", ["changed $[0]"]],
    ["added member", '{"a":1}', '{"a":1,"b":{"c":2}}', ["added $.b"]],
    ["removed item", "[1,2,3]", "[1,2]", ["removed $[2]"]],
    ["type change", '{"a":"1"}', '{"a":1}', ["type $.a"]],
    ["null to value is a change", '{"a":null}', '{"a":[]}', ["changed $.a"]],
    ["quoted keys", '{"a b":{"it\'s":1}}', '{"a b":{"it\'s":2}}', ["changed $['a b']['it\\'s']"]],
  ])("%s", (_name, left, right, expected) => {
    expect(kinds(json(left, right))).toEqual(expected);
  });

  it("summarises the sides of a change and lists an added field as a right row", () => {
    const result = json('{"a":1}', '{"a":1,"b":{"c":2,"d":3}}');
    expect(result.changes).toEqual([{ kind: "added", path: "$.b", rule: "$.b", right: { kind: "object", size: 2 } }]);
    expect(result.rows).toEqual([
      { kind: "same", text: "{" },
      { kind: "same", text: '  "a": 1,' },
      { kind: "right", text: '  "b": {' },
      { kind: "right", text: '    "c": 2,' },
      { kind: "right", text: '    "d": 3' },
      { kind: "right", text: "  }" },
      { kind: "same", text: "}" },
    ]);
  });

  it("lists keys of the right side in order, a left-only key after its left neighbour", () => {
    const result = json('{"x":0,"a":1,"gone":2,"b":3}', '{"b":3,"a":1,"new":4}');
    expect(result.rows.map((row) => `${row.kind} ${row.text}`)).toEqual([
      "same {",
      'left   "x": 0,',
      'same   "b": 3,',
      'same   "a": 1,',
      'left   "gone": 2,',
      'right   "new": 4',
      "same }",
    ]);
  });

  it("cuts long value summaries at 160 characters", () => {
    const long = "x".repeat(300);
    const [change] = json(`["${long}"]`, '["y"]').changes;
    expect(change.left).toEqual({ kind: "value", text: `"${long}`.slice(0, 160), cut: true });
    expect(change.right).toEqual({ kind: "value", text: '"y"', cut: false });
  });

  it("counts changes beyond 2,000 in more", () => {
    const left = JSON.stringify(Array.from({ length: 2500 }, (_, index) => index));
    const right = JSON.stringify(Array.from({ length: 2500 }, (_, index) => -index - 1));
    const result = json(left, right);
    expect(result.changes).toHaveLength(2000);
    expect(result.more).toBe(500);
    expect(result.changes[1999].path).toBe("$[1999]");
  });
});

describe("places left out", () => {
  const body = (id: number, price: number) => JSON.stringify({ id, items: [{ id, price }, { id: id + 1, price }] });

  it("leaves out a field at any depth by its name", () => {
    const result = json(body(1, 5), body(7, 5), { structure: false, ignore: ["id"] });
    expect(result.changes).toEqual([]);
    expect(result.ignored.map((change) => change.path)).toEqual(["$.id", "$.items[0].id", "$.items[1].id"]);
    expect(result.rows.filter((row) => row.kind === "ignored").map((row) => row.text)).toEqual(['  "id": 7,', '      "id": 7,', '      "id": 8,']);
  });

  it("leaves out only the prices of the items by their path", () => {
    const result = json(body(1, 5), body(2, 6), { structure: false, ignore: ["$.items[*].price", ".bad", "[0]"] });
    expect(kinds(result)).toEqual(["changed $.id", "changed $.items[0].id", "changed $.items[1].id"]);
    expect(result.ignored.map((change) => change.rule)).toEqual(["$.items[*].price", "$.items[*].price"]);
  });

  it.each([
    ["$..id", ["a", 0, "id"], true],
    ["$.a[0].id", ["a", 0, "id"], true],
    ["$.a[1].id", ["a", 0, "id"], false],
    ["$['a'][ * ]['i\\d']", ["a", 3, "id"], true],
    ['$.a["x.y"]', ["a", "x.y"], true],
    ["$.*", ["a", "b"], false],
    ["$..*", ["a", "b"], true],
    ["name", ["name"], true],
  ])("%s covers %j: %s", (text, place, expected) => {
    const rule = parseRule(text);
    expect(rule).not.toBeNull();
    expect(covers([rule!], place)).toBe(expected);
  });

  it.each([".a", "[0]", "$.a[", "$.a['b", ""])("%j is not a rule", (text) => {
    expect(parseRule(text)).toBeNull();
  });
});

describe("shape comparison", () => {
  it("reports mixed item types at the items' path with [*]", () => {
    const result = json('{"list":[1,"two",3]}', '{"list":[1,2,3]}', shapes);
    expect(result.changes).toEqual([
      { kind: "type", path: "$.list[*]", rule: "$.list[*]", left: { kind: "types", types: ["string", "number"] }, right: { kind: "types", types: ["number"] } },
    ]);
    expect(result.rows).toEqual([]);
  });

  it.each([
    ["same shape, other values", '[{"a":1},{"a":2,"b":"x"}]', '[{"a":9,"b":"y"}]', []],
    ["a null is no type change", '{"a":null}', '{"a":1}', []],
    ["a member missing on the left", '{"a":1}', '{"a":1,"b":{"c":true}}', ["added $.b"]],
    ["object to array", '{"a":{}}', '{"a":[]}', ["type $.a"]],
  ])("%s", (_name, left, right, expected) => {
    expect(kinds(json(left, right, shapes))).toEqual(expected);
  });

  it("records a covered place once among the ignored changes", () => {
    const result = json('{"meta":{"a":1,"b":"x"}}', '{"meta":{"a":"1"}}', { structure: true, ignore: ["meta"] });
    expect(result.changes).toEqual([]);
    expect(result.ignored.map((change) => `${change.kind} ${change.path}`)).toEqual(["changed $.meta"]);
  });
});

describe("text comparison", () => {
  const text = (left: string, right: string) => diff(left, right) as TextDiff;
  const listing = (result: TextDiff) => result.rows.map((row) => `${row.kind[0]} ${row.text}`);

  it("compares as text when one side is not JSON", () => {
    const result = text('{"a":1}', "not json");
    expect(result.kind).toBe("text");
    expect(listing(result)).toEqual(['l {"a":1}', "r not json"]);
    expect(result.changed).toBe(2);
  });

  it("matches lines with CRLF read as LF, keeping the common head and tail", () => {
    const result = text("a\r\nb\r\nc\r\nd\r\ne", "a\nx\nc\nd\ny\ne");
    expect(listing(result)).toEqual(["s a", "l b", "r x", "s c", "s d", "r y", "s e"]);
    expect(result.changed).toBe(3);
  });

  it("gives up matching past 4,000,000 cells: all left lines, then all right ones", () => {
    const left = Array.from({ length: 3000 }, (_, index) => `left ${index}`).join("\n");
    const right = Array.from({ length: 3000 }, (_, index) => `right ${index}`).join("\n");
    const result = text(left, right);
    expect(result.rows.slice(0, 3000).every((row) => row.kind === "left")).toBe(true);
    expect(result.rows.slice(3000).every((row) => row.kind === "right")).toBe(true);
    expect(result.rows[3000].text).toBe("right 0");
  });

  it("cuts the listing at 100,000 rows and still counts every changed row", () => {
    const left = Array.from({ length: 60_000 }, (_, index) => `a${index}`).join("\n");
    const right = Array.from({ length: 60_000 }, (_, index) => `b${index}`).join("\n");
    const result = text(`<${left}`, `>${right}`);
    expect(result.rows).toHaveLength(100_000);
    expect(result.rowsCut).toBe(true);
    expect(result.changed).toBe(120_000);
  });

  it("treats an empty body as not JSON", () => {
    expect(diff("", "{}").kind).toBe("text");
  });
});

describe("path texts", () => {
  it.each([
    [[], "$"],
    [["a", 0, "_b$"], "$.a[0]._b$"],
    [["1a", "a-b", "back\\slash"], "$['1a']['a-b']['back\\\\slash']"],
  ])("%j is %s", (place, expected) => {
    expect(pathText(place as (string | number)[])).toBe(expected);
  });
});
