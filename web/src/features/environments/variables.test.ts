import { describe, expect, it } from "vitest";
import type { Variable } from "../../core/contract";
import { rowMatches, unusedRows } from "./variables";

const row = (key: string, value: string, extra: Partial<Variable> = {}): Variable => ({ key, value, enabled: true, ...extra });

describe("variables table", () => {
  it("marks the upper of two enabled rows with one key, and no longer once the lower is disabled", () => {
    const rows = [row("token", "a"), row("host", "h"), row("token", "b")];
    expect([...unusedRows(rows)]).toEqual([0]);
    rows[2] = { ...rows[2], enabled: false };
    expect([...unusedRows(rows)]).toEqual([]);
  });

  it.each([
    ["a key", "HOST", true],
    ["a plain value", "example.org", true],
    ["a description", "server", true],
    ["only a secret value", "hunter2", false],
  ])("a search for %s", (_what, search, found) => {
    const rows = [row("host", "example.org", { description: "the server" }), row("pass", "hunter2", { secret: true })];
    expect(rows.some((variable) => rowMatches(variable, search))).toBe(found);
  });
});
