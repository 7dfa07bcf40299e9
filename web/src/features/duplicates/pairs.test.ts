import { describe, expect, it } from "vitest";
import type { DuplicateGroup } from "../../core/contract";
import { groupPairs, ignoredText, isShown, pairKey, readIgnored } from "./pairs";

const group = (...ids: string[]): DuplicateGroup => ({ endpoint: "GET api.test/users", members: ids.map((id) => ({ id, name: id, location: "", differs: [], copyOf: null })) });

describe("pairs of requests that are not duplicates", () => {
  it("keys a pair by the smaller id first", () => {
    expect([pairKey("b", "a"), pairKey("a", "b")]).toEqual(["a|b", "a|b"]);
  });

  it("stores three pairs for a group of three, and shows the group again when a fourth joins", () => {
    const ignored = new Set(groupPairs(group("r3", "r1", "r2")));
    expect([...ignored]).toEqual(["r1|r3", "r2|r3", "r1|r2"]);
    expect(isShown(group("r1", "r2", "r3"), ignored)).toBe(false);
    expect(isShown(group("r1", "r2", "r3", "r4"), ignored)).toBe(true);
  });

  it("drops the pairs of deleted requests when written, and reads anything else as no pairs", () => {
    expect(ignoredText(new Set(["a|b", "a|c"]), (id) => id !== "c")).toBe('["a|b"]');
    expect([...readIgnored('["a|b",3]')]).toEqual(["a|b"]);
    expect(readIgnored("{").size).toBe(0);
    expect(readIgnored('{"a":1}').size).toBe(0);
    expect(readIgnored(null).size).toBe(0);
  });
});
