import { describe, expect, it } from "vitest";
import { overBudget, type BuiltChunk } from "./chunkBudget";

const chunk = (fileName: string, bytes: number, isEntry: boolean): BuiltChunk => ({ type: "chunk", fileName, isEntry, code: "é".repeat(bytes / 2) });

describe("the entry chunk's budget", () => {
  it.each([
    ["an entry under its budget", [chunk("index.js", 800, true)], []],
    ["an entry over its budget, counted in bytes", [chunk("index.js", 802, true)], [{ fileName: "index.js", bytes: 802 }]],
    ["a large chunk loaded on demand", [chunk("index.js", 400, true), chunk("editor.js", 5000, false)], []],
    ["an asset", [{ type: "asset", fileName: "big.css" } as BuiltChunk], []],
  ])("%s", (_case, chunks, expected) => {
    expect(overBudget(Object.fromEntries(chunks.map((entry) => [entry.fileName, entry])), 800)).toEqual(expected);
  });
});
