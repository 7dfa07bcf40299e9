import { describe, expect, it } from "vitest";
import { firstUnit, inUnit } from "./fields";

describe("a time in its unit", () => {
  it.each([
    [7200, "h", 2],
    [5400, "min", 90],
    [60, "min", 1],
    [90, "s", 90],
    [0, "s", 0],
    [86_400, "h", 24],
  ] as const)("%d seconds first show in %s as %d", (seconds, unit, shown) => {
    expect(firstUnit(seconds)).toBe(unit);
    expect(inUnit(seconds, unit)).toBe(shown);
  });

  it("keeps at most 2 decimals", () => {
    expect(inUnit(100, "min")).toBe(1.67);
    expect(inUnit(100, "h")).toBe(0.03);
  });
});
