import { describe, expect, it } from "vitest";
import type { MockLogEntry } from "../../core/contract";
import { appendEntries, baseVariable, clampDelay, detectedOrigin, portOf } from "./model";

const entry = (id: number): MockLogEntry => ({ id, at: 0, method: "GET", path: "/", status: 200, ms: 0 });

describe("the mock servers' rules", () => {
  it("keeps the newest 2,000 calls and counts the others", () => {
    const batch = Array.from({ length: 2100 }, (_, index) => entry(index + 1));
    const log = appendEntries({ entries: [], dropped: 0 }, batch);
    expect(log.entries).toHaveLength(2000);
    expect(log.dropped).toBe(100);
    expect(log.entries[0].id).toBe(101);
    expect(appendEntries(log, [entry(2101)]).dropped).toBe(101);
  });

  it("counts the calls a busy batch of the core left out", () => {
    const batch = [{ ...entry(500), skipped: 399 }, entry(501)];
    const log = appendEntries({ entries: [entry(1)], dropped: 3 }, batch);
    expect(log.entries.map((e) => e.id)).toEqual([1, 500, 501]);
    expect(log.dropped).toBe(402);
    const full = appendEntries(log, Array.from({ length: 2500 }, (_, index) => entry(index + 600)));
    expect(full.entries).toHaveLength(2000);
    expect(full.entries[0].id).toBe(1100);
    expect(full.dropped).toBe(402 + 3 + 500);
  });

  it("reads delays and ports as the fields allow", () => {
    expect([90000, -5, 12.6, "abc", "250"].map(clampDelay)).toEqual([60000, 0, 13, 0, 250]);
    expect(["70000", "0", "4010", " 8080 ", "12a", ""].map(portOf)).toEqual([null, null, 4010, 8080, null, null]);
  });

  it("finds the base variable most URLs start with, never a dynamic one", () => {
    expect(baseVariable(["{{baseUrl}}/a", " {{baseUrl}}/b", "{{other}}/c", "{{$guid}}/d", "{{$guid}}/e", "{{$guid}}/f"])).toBe("baseUrl");
    expect(baseVariable(["{{a}}/x", "{{b}}/y"])).toBe("a");
    expect(baseVariable(["https://api.example.com/x"])).toBeNull();
  });

  it("detects the most frequent origin of full addresses", () => {
    expect(detectedOrigin(["HTTPS://api.example.com/x", "https://api.example.com?y", "http://other:8080/z", "ftp://files/x"])).toBe("https://api.example.com");
    expect(detectedOrigin(["{{baseUrl}}/x"])).toBeNull();
  });
});
