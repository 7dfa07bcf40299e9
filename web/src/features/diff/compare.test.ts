import { describe, expect, it } from "vitest";
import type { HistoryEntry } from "../../core/contract";
import { sameRequestEntries } from "./CompareButton";
import { writtenBody } from "./compared";
import { defaultIgnoredHeaders } from "./compareStore";
import { headerRows, mergedOrder } from "./headerRows";
import { durationDelta } from "./durationDelta";
import { foldRows } from "./listing";
import type { Row } from "./types";

describe("the header comparison", () => {
  it("keeps this side's order and puts the other side's own names after their neighbours", () => {
    expect(mergedOrder(["a", "x", "b", "y"], ["b", "a", "c"])).toEqual(["b", "y", "a", "x", "c"]);
    expect(mergedOrder(["x", "a"], ["a"])).toEqual(["x", "a"]);
  });

  it("groups repeated headers, leaves out the date and counts a secret that differs", () => {
    const rows = headerRows(
      [["Date", "Mon"], ["X-Api-Key", "one"], ["Vary", "a"], ["vary", "b"]],
      [["date", "Tue"], ["X-Api-Key", "two"], ["Vary", "a\nb"]],
      defaultIgnoredHeaders,
    );
    expect(rows.map(({ name, ignored, differs }) => [name, ignored, differs])).toEqual([
      ["date", true, false],
      ["X-Api-Key", false, true],
      ["Vary", false, false],
    ]);
  });
});

describe("the listing", () => {
  const rows = (kinds: string): Row[] => [...kinds].map((kind, index) => ({ kind: kind === "s" ? "same" : kind === "l" ? "left" : "right", text: String(index) }));
  const shape = (kinds: string) => foldRows(rows(kinds)).map((entry) => (entry.kind === "fold" ? `(${entry.count})` : entry.row.text));

  it("folds unchanged runs around changes, keeping three rows of context", () => {
    expect(shape("sssssslssssss")).toEqual(["(3)", "3", "4", "5", "6", "7", "8", "9", "(3)"]);
    expect(shape("lssssssssr")).toEqual(["0", "1", "2", "3", "(2)", "6", "7", "8", "9"]);
    expect(shape("lsssssssr")).toEqual(["0", "1", "2", "3", "4", "5", "6", "7", "8"]);
  });
});

describe("what is compared", () => {
  const entry = (id: number, itemId: string | null, url = "https://a.test", status: number | null = 200): HistoryEntry => ({ id, createdAt: id, itemId, name: null, method: "GET", url, status, size: 1, durationMs: 1, error: null });

  it("offers entries of the same saved request, or of the same method and URL for an unsaved one", () => {
    const entries = [entry(5, null), entry(4, "r1"), entry(3, null), entry(2, null, "https://b.test"), entry(1, null, "https://a.test", null)];
    expect(sameRequestEntries(entries, "r1", 9).map((e) => e.id)).toEqual([4]);
    expect(sameRequestEntries(entries, null, 5).map((e) => e.id)).toEqual([3]);
  });

  it.each([
    [{ mode: "raw", raw: '{"a":1}' }, '{"a":1}'],
    [{ mode: "urlencoded", urlencoded: [{ key: "a", value: "1", enabled: true }, { key: "b", value: "2", enabled: false }] }, "a=1"],
    [{ mode: "formdata", formdata: [{ key: "f", kind: "file", files: ["/x", "/y"], enabled: true, value: "" }, { key: "t", value: "v", kind: "text", files: [], enabled: true }] }, "f=@/x, @/y\nt=v"],
    [{ mode: "graphql", graphqlQuery: "{ a }", graphqlVariables: '{"x":1}' }, '{ a }\n\n{"x":1}'],
    [{ mode: "file", file: "/tmp/a.bin" }, "@/tmp/a.bin"],
    [{ mode: "none" }, ""],
  ])("writes the body %j as %j", (body, text) => expect(writtenBody({ method: "POST", url: "", body } as never)).toBe(text));
});

describe("the duration delta", () => {
  it.each([
    [100, 104, "about the same", "same"],
    [0.5, 1.2, "about the same", "same"],
    [100, 120, "+20 ms", "slower"],
    [100, 250, "+150 ms · ×2.5", "slower"],
    [300, 100, "−200 ms · ×0.33", "faster"],
  ])("from %d ms to %d ms is %s", (other, mine, text, kind) => expect(durationDelta(other, mine)).toEqual({ text, kind }));
});
