import { describe, expect, it } from "vitest";
import { defaultLoadSettings } from "./settings";
import { isLoadSettingsShape } from "./shapeCheck";

const good = () => ({
  ...defaultLoadSettings("env-1"),
  skipped: { r1: true },
  data: { file: { name: "d.csv", columns: ["a"], rows: [{ a: "1" }] }, mode: "queue", atEnd: "stop" },
  rules: { r2: { checks: [{ kind: "status", codes: "2xx" }, { kind: "json", path: "$.a", op: "equals", value: "1" }], values: [{ name: "t", from: "body", path: "t=(\\w+)" }] } },
  thresholds: [{ metric: "apdex", request: null, value: 0.9 }],
  groups: [{ name: "g", first: "r1", last: "r2" }],
  scenarios: [{ folderId: null, share: 50 }],
  passesPerUser: 2,
  oncePerUser: true,
});

describe("the shape of stored load settings", () => {
  it("accepts the defaults and full settings", () => {
    expect(isLoadSettingsShape(defaultLoadSettings(null))).toBe(true);
    expect(isLoadSettingsShape(good())).toBe(true);
  });

  it("accepts an older form without the later fields", () => {
    const older: Record<string, unknown> = good();
    for (const key of ["rules", "thresholds", "groups", "scenarios", "setup", "teardown", "pacingMs", "apdexMs", "passesPerUser"]) delete older[key];
    expect(isLoadSettingsShape(older)).toBe(true);
  });

  it.each<[string, Record<string, unknown>]>([
    ["an unknown model", { model: "threads" }],
    ["an unknown profile", { profile: "wave" }],
    ["users as text", { users: "10" }],
    ["an endless duration", { duration: Number.POSITIVE_INFINITY }],
    ["a connection flag as text", { newConnection: "no" }],
    ["an error stop as text", { stopOnErrors: "50" }],
    ["an environment number", { environmentId: 3 }],
    ["skipped as a list", { skipped: ["r1"] }],
    ["a skip that is not a boolean", { skipped: { r1: 1 } }],
    ["data of an unknown mode", { data: { file: { name: "d", columns: [], rows: [] }, mode: "random", atEnd: "wrap" } }],
    ["data rows that are not objects", { data: { file: { name: "d", columns: [], rows: [1] }, mode: "user", atEnd: "wrap" } }],
    ["a check of an unknown kind", { rules: { r: { checks: [{ kind: "size" }], values: [] } } }],
    ["a header check of an unknown operation", { rules: { r: { checks: [{ kind: "header", name: "a", op: "is", value: "" }], values: [] } } }],
    ["a value of an unknown source", { rules: { r: { checks: [], values: [{ name: "a", from: "cookie", path: "" }] } } }],
    ["rules without values", { rules: { r: { checks: [] } } }],
    ["an unknown metric", { thresholds: [{ metric: "p75", request: null, value: 1 }] }],
    ["a transaction by position", { groups: [{ name: "g", first: 0, last: 1 }] }],
    ["a scenario share as text", { scenarios: [{ folderId: null, share: "50" }] }],
    ["a setup number", { setup: 1 }],
    ["passes as text", { passesPerUser: "2" }],
    ["once per user as a number", { oncePerUser: 1 }],
  ])("refuses %s", (_, patch) => {
    expect(isLoadSettingsShape({ ...good(), ...patch })).toBe(false);
  });

  it.each([null, [], "settings", 3])("refuses %j", (value) => {
    expect(isLoadSettingsShape(value)).toBe(false);
  });
});
