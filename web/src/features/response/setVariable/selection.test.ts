import { describe, expect, it } from "vitest";
import { cleanSelection, maskOf, offersVariable } from "./selection";
import { withVariable } from "./targets";

describe("a selection as a variable's value", () => {
  const cases: [string, string][] = [
    ['  "token": "abc\\"def",\n', 'abc"def'],
    ['"count": 42,', "42"],
    ['"plain"', "plain"],
    ['"not closed', '"not closed'],
    ["  spaced value  ", "spaced value"],
    ['"nested": {"a": 1}', '{"a": 1}'],
  ];
  for (const [selected, value] of cases) it(JSON.stringify(selected), () => expect(cleanSelection(selected)).toBe(value));

  it("offers no action past 20,000 characters", () => {
    expect([offersVariable("x".repeat(20000)), offersVariable("x".repeat(20001)), offersVariable("  ")]).toEqual([true, false, false]);
  });

  it("masks with 6 to 24 dots", () => expect([maskOf("ab").length, maskOf("x".repeat(10)).length, maskOf("x".repeat(40)).length]).toEqual([6, 10, 24]));

  it("changes the effective row, else appends an enabled one", () => {
    const rows = [
      { key: "a", value: "1", enabled: true },
      { key: "a", value: "2", enabled: false },
    ];
    expect(withVariable(rows, "a", "9", false)).toEqual([
      { key: "a", value: "9", enabled: true },
      { key: "a", value: "2", enabled: false },
    ]);
    expect(withVariable(rows, "apiToken", "t", true).at(-1)).toEqual({ key: "apiToken", value: "t", enabled: true, secret: true });
  });
});
