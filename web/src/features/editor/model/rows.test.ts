import { describe, expect, it } from "vitest";
import { bulkText, changeRow, overriddenRows, rowsFromBulk, searchRows, type Row } from "./rows";

const rows: Row[] = [
  { key: "a", value: "1", enabled: true, description: "first" },
  { key: "b", value: "2", enabled: false },
  { key: "", value: "", enabled: true },
  { key: "token", value: "hunter2", enabled: true, secret: true },
];

describe("bulk edit", () => {
  it("writes a line a row, disabled ones behind //", () => {
    expect(bulkText(rows)).toBe("a:1\n//b:2\ntoken:hunter2");
  });

  it("reads lines back, keeping the other fields of the row with the same key or place", () => {
    const back = rowsFromBulk("a: one \n\nb:2\n// c : x:y\nnovalue", rows);
    expect(back).toEqual([
      { key: "a", value: "one", enabled: true, description: "first" },
      { key: "b", value: "2", enabled: true },
      { key: "c", value: "x:y", enabled: false },
      { key: "novalue", value: "", enabled: true, secret: true },
    ]);
  });
});

describe("search", () => {
  it.each([
    ["", [0, 1, 2, 3]],
    ["A", [0]],
    ["FIRST", [0]],
    ["hunter", []],
    ["tok", [3]],
  ])("finds %j in rows %j", (query, found) => {
    expect(searchRows(rows, query, new Set())).toEqual(found);
  });

  it("keeps rows edited during the search", () => {
    expect(searchRows(rows, "zzz", new Set([1]))).toEqual([1]);
  });
});

describe("duplicates", () => {
  it("marks enabled rows overridden by a later enabled row of the same key", () => {
    const list: Row[] = [
      { key: "x", value: "1", enabled: true },
      { key: "x", value: "2", enabled: false },
      { key: "y", value: "", enabled: true },
      { key: "x", value: "3", enabled: true },
      { key: "x", value: "4", enabled: false },
    ];
    expect([...overriddenRows(list)]).toEqual([0]);
  });
});

describe("row edits", () => {
  it("adds a row when the trailing empty one is typed into", () => {
    expect(changeRow(rows.slice(0, 1), 1, { key: "new" })).toEqual([rows[0], { key: "new", value: "", enabled: true }]);
  });
});
