import { describe, expect, it } from "vitest";
import type { MergePlan, MergePlanItem } from "../../core/contract";
import { addAllState, firstDecision, reportTiles, withAllNew, withChoice } from "./decisions";

const item = (key: string, status: "changed" | "new", suggested: string): MergePlanItem => ({
  key, kind: "request", name: key, location: [], status, differs: [], reason: "nobase", suggested,
});

const plan = (sameId: boolean): MergePlan => ({
  key: "p", kind: "collection", name: "C", source: "c.json", target: { id: "t", name: "C", location: "" }, sameId,
  items: [item("a", "changed", "new"), item("b", "new", "add"), item("c", "new", "add")],
  same: [], onlyYours: [], variables: [{ key: "host", old: "a", new: "b", secret: false }], addedVariables: [],
});

describe("merge decisions", () => {
  it("start from the suggestions, merging only a plan with the same Postman id", () => {
    expect(firstDecision(plan(true))).toEqual({ key: "p", asCopy: false, choices: { a: "new", b: "add", c: "add" }, variables: { host: "old" } });
    expect(firstDecision(plan(false)).asCopy).toBe(true);
  });

  it("show Add all as mixed when some new requests are skipped, and add them all when ticked", () => {
    const start = firstDecision(plan(true));
    expect(addAllState(plan(true), start)).toBe("all");
    const some = withChoice(start, "b", "skip");
    expect(addAllState(plan(true), some)).toBe("some");
    expect(addAllState(plan(true), withAllNew(plan(true), some, false))).toBe("none");
    expect(withAllNew(plan(true), some, true).choices).toEqual({ a: "new", b: "add", c: "add" });
  });

  it("sum the report's requests and folders over its collections", () => {
    const entry = { id: "1", name: "A", schema: "2.1", folders: 2, requests: 5, variables: 0, source: "a", duplicate: false, merge: null };
    expect(reportTiles({ collections: [entry, { ...entry, folders: 1, requests: 3 }], environments: [], skipped: [], unsupported: [], warnings: [], warningsTruncated: 0, documents: 2 })).toEqual({
      collections: 2, requests: 8, folders: 3, environments: 0,
    });
  });
});
