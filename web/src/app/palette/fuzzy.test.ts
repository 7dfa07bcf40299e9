import { describe, expect, it } from "vitest";
import { matchQuery, matchWord } from "./fuzzy";

describe("fuzzy matching", () => {
  it.each([
    ["Get users", 24.1, [0, 4, 5]],
    ["getUsers", 24.4, [0, 3, 4]],
    ["Gauss", 16.7, [0, 2, 3]],
  ])("scores gus against %s", (text, score, positions) => {
    const match = matchWord("gus", text);
    expect(match?.score).toBeCloseTo(score, 5);
    expect(match?.positions).toEqual(positions);
  });

  it("scores a whole occurrence by its length and where it starts", () => {
    expect(matchWord("user", "Get users")?.score).toBeCloseTo(100 + 16 + 30 - 0.8, 5);
    expect(matchWord("get", "Get users")?.score).toBe(100 + 12 + 30 + 20);
    expect(matchWord("x", "Get users")).toBeNull();
  });

  it("needs every word of a query to match some field, and highlights only the first field", () => {
    const fields = [
      { text: "List orders", weight: 1.6 },
      { text: "https://api.test/v2/users", weight: 1 },
    ];
    const match = matchQuery("orders users", fields);
    expect(match?.positions).toEqual([5, 6, 7, 8, 9, 10]);
    expect(matchQuery("orders zebra", fields)).toBeNull();
    expect(matchQuery("", fields)).toEqual({ score: 0, positions: [] });
  });
});
