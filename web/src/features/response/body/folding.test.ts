import { describe, expect, it } from "vitest";
import { foldEnds, notFoldable, visibleRows } from "./folding";

const rowsOf = (text: string) => {
  const starts = [0];
  for (let at = 0; at < text.length - 1; at += 1) if (text[at] === "\n") starts.push(at + 1);
  return Uint32Array.from(starts);
};

describe("folding a shown text", () => {
  const json = '{\n  "a": {\n    "b": 1\n  },\n  "c": [\n\n    2\n  ]\n}';

  it("folds each line over the deeper lines after it", () => {
    const ends = Array.from(foldEnds(json, rowsOf(json)));
    expect(ends).toEqual([7, 2, notFoldable, notFoldable, 6, notFoldable, notFoldable, notFoldable, notFoldable]);
  });

  it("draws a folded region as its first line, nested folds inside it stay hidden", () => {
    const ends = foldEnds(json, rowsOf(json));
    expect(Array.from(visibleRows(ends, new Set([1, 4])))).toEqual([0, 1, 3, 4, 7, 8]);
    expect(Array.from(visibleRows(ends, new Set([0, 1])))).toEqual([0, 8]);
  });

  it("keeps a long line's continuation rows with their line", () => {
    const text = `a\n  ${"x".repeat(10)}\nb`;
    // The second line is drawn as two rows.
    const starts = Uint32Array.from([0, 2, 8, 15]);
    expect(Array.from(foldEnds(text, starts))).toEqual([2, notFoldable, notFoldable, notFoldable]);
  });
});
