import { describe, expect, it } from "vitest";
import type { HistoryEntry } from "../../core/contract";
import { sameRequestEntries } from "./CompareButton";
import { writtenBody } from "./compared";
import { defaultIgnoredHeaders } from "./compareStore";
import { headerRows, mergedOrder } from "./headerRows";
import { durationDelta, phaseChanges } from "./durationDelta";
import { kindsText, typeName } from "./DiffParts";
import { differenceStep } from "./differenceKeys";
import { blockStarts, nextStop } from "./stops";
import { useUi } from "../../stores/ui";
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

describe("the tooltip of the duration delta", () => {
  const timings = (values: Partial<Record<"dns" | "tcp" | "tls" | "wait" | "download" | "redirect", number>>) => ({ dns: 0, tcp: 0, tls: 0, wait: 0, download: 0, redirect: 0, total: 0, ...values });

  it("lists each phase above 0 on either side, the other time first", () => {
    expect(phaseChanges(timings({ dns: 40, wait: 120 }), timings({ wait: 80, download: 20 }))).toBe(["DNS lookup: 40 ms → 0 ms", "Waiting (TTFB): 120 ms → 80 ms", "Download: 0 ms → 20 ms"].join("\n"));
  });

  it("reads missing timings of the other side as 0", () => {
    expect(phaseChanges(null, timings({ tcp: 30 }))).toBe("TCP connect: 0 ms → 30 ms");
  });
});

describe("stepping through differences", () => {
  const rows = (kinds: string): Row[] => [...kinds].map((kind) => ({ kind: kind === "s" ? "same" : kind === "i" ? "ignored" : kind === "l" ? "left" : "right", text: "" }));

  it("starts a stop at each block of changed rows", () => {
    expect(blockStarts(rows("lrsslsirl"))).toEqual([0, -1, -1, -1, 1, -1, -1, 2, -1]);
  });

  it.each([
    [null, 3, 1, 0],
    [null, 3, -1, 2],
    [2, 3, 1, 0],
    [0, 3, -1, 2],
    [1, 3, 1, 2],
    [null, 0, 1, null],
  ] as const)("from %s of %d by %d goes to %s", (current, count, step, next) => expect(nextStop(current, count, step)).toBe(next));

  const key = (code: string, extra: Partial<KeyboardEvent> = {}) => ({ code, altKey: true, ctrlKey: false, metaKey: false, shiftKey: false, target: null, ...extra });

  it("takes Alt with the arrows by their key code, only alone and without a dialog", () => {
    expect([differenceStep(key("ArrowDown")), differenceStep(key("ArrowUp"))]).toEqual([1, -1]);
    expect(differenceStep(key("ArrowDown", { shiftKey: true }))).toBeNull();
    expect(differenceStep(key("ArrowDown", { ctrlKey: true }))).toBeNull();
    expect(differenceStep(key("ArrowLeft"))).toBeNull();
    useUi.getState().openDialog("copyAsCode", {});
    expect(differenceStep(key("ArrowDown"))).toBeNull();
    useUi.getState().closeDialog("copyAsCode");
    expect(differenceStep(key("ArrowDown"))).toBe(1);
  });
});

describe("the change list", () => {
  it("counts the kinds present and names the types of a type change", () => {
    const value = (text: string) => ({ kind: "value" as const, text, cut: false });
    const changes = [
      { kind: "added" as const, path: "$.a", rule: "$.a", right: value("1") },
      { kind: "type" as const, path: "$.b", rule: "$.b", left: value('"x"'), right: { kind: "array" as const, size: 2 } },
      { kind: "added" as const, path: "$.c", rule: "$.c", right: value("null") },
    ];
    expect(kindsText(changes, 5)).toBe("5 differences · added: 2 · of another type: 1");
    expect([value('"x"'), value("true"), value("null"), value("-1.5e3"), { kind: "object" as const, size: 0 }].map(typeName)).toEqual(["string", "boolean", "null", "number", "object"]);
  });
});
