import { describe, expect, it } from "vitest";
import { checkText, conditionText, defaultBound, evaluateConditions, metricLabel, metricUnit, metricValueText, type StatsSummary } from "./conditions";
import { metrics, type CheckRule, type Metric, type Threshold } from "./settings";

const summary = (patch: Partial<StatsSummary> = {}): StatsSummary => ({ count: 100, errors: 0, answers: 100, mean: 120, min: 10, p50: 100, p90: 300, p95: 420, p99: 900, max: 1500, ...patch });
const condition = (metric: Metric, value: number, request: string | null = null): Threshold => ({ metric, request, value });

describe("pass conditions against a run's numbers", () => {
  const requests = ["login", "list"];
  const totals = [summary({ p95: 700, count: 50 }), summary({ p95: 200, count: 50, errors: 5 })];

  it.each<[string, Threshold, StatsSummary, number, number | null, boolean | null]>([
    ["rps at least 10 over 100 requests in 12 s fails", condition("rps", 10), summary(), 12, 100 / 12, false],
    ["rps at least 8 over the same passes", condition("rps", 8), summary(), 12, 100 / 12, true],
    ["rps without seconds is undecided", condition("rps", 10), summary(), 0, null, null],
    ["errors at most 1 with 1 error in 200 passes", condition("errors", 1), summary({ count: 200, errors: 1 }), 10, 0.5, true],
    ["errors at most 1 with 3 in 200 fails", condition("errors", 1), summary({ count: 200, errors: 3 }), 10, 1.5, false],
    ["errors without requests are undecided", condition("errors", 1), summary({ count: 0, answers: 0 }), 10, null, null],
    ["p95 at most 500 passes at 420", condition("p95", 500), summary(), 10, 420, true],
    ["p95 at the bound passes", condition("p95", 420), summary(), 10, 420, true],
    ["max at most 1000 fails at 1500", condition("max", 1000), summary(), 10, 1500, false],
    ["a time without answers is undecided", condition("mean", 500), summary({ answers: 0 }), 10, null, null],
    ["Apdex at least 0.9 fails at 0.85", condition("apdex", 0.9), summary({ apdex: 0.85 }), 10, 0.85, false],
    ["Apdex without a T is undecided", condition("apdex", 0.9), summary(), 10, null, null],
    ["one request's p95 at its position", condition("p95", 500, "login"), summary(), 10, 700, false],
    ["another request's errors", condition("errors", 5, "list"), summary(), 10, 10, false],
    ["a request no longer in the test is undecided", condition("p95", 500, "deleted"), summary(), 10, null, null],
  ])("%s", (_, threshold, total, seconds, actual, passed) => {
    const [result] = evaluateConditions([threshold], requests, total, totals, seconds);
    expect(result.threshold).toBe(threshold);
    if (actual === null) expect(result.actual).toBeNull();
    else expect(result.actual).toBeCloseTo(actual, 9);
    expect(result.passed).toBe(passed);
  });
});

describe("how conditions read", () => {
  it.each<[Metric, string, string, number]>([
    ["p95", "p95 response time", "ms", 500],
    ["p99", "p99 response time", "ms", 500],
    ["p90", "p90 response time", "ms", 500],
    ["p50", "p50 response time", "ms", 500],
    ["mean", "Mean response time", "ms", 500],
    ["max", "Longest response time", "ms", 500],
    ["errors", "Share of errors", "%", 1],
    ["rps", "Requests a second", "a second", 10],
    ["apdex", "Apdex", "", 0.9],
  ])("%s", (metric, label, unit, bound) => {
    expect([metricLabel(metric), metricUnit(metric), defaultBound(metric)]).toEqual([label, unit, bound]);
  });

  it("lists the metrics in their order", () => {
    expect(metrics).toEqual(["p95", "p99", "p90", "p50", "mean", "max", "errors", "rps", "apdex"]);
  });

  it.each<[Metric, number, string]>([
    ["p95", 420, "420 ms"],
    ["mean", 1500, "1.50 s"],
    ["errors", 0.5, "0.50 %"],
    ["errors", 12.345, "12.3 %"],
    ["rps", 8.333, "8.3"],
    ["rps", 1234.5, "1,235"],
    ["apdex", 0.9, "0.90"],
  ])("%s of %d shows as %s", (metric, value, text) => {
    expect(metricValueText(metric, value)).toBe(text);
  });

  it.each<[Threshold, string | null, string]>([
    [condition("p95", 500), null, "p95 response time, all requests: at most 500 ms"],
    [condition("rps", 10, "login"), "Sign in", "Requests a second, “Sign in”: at least 10.0"],
    [condition("errors", 1, "gone"), null, "Share of errors, “?”: at most 1.00 %"],
  ])("%j reads as its text", (threshold, name, text) => {
    expect(conditionText(threshold, name)).toBe(text);
  });
});

describe("how checks read", () => {
  it.each<[CheckRule, string]>([
    [{ kind: "status", codes: " 2xx, 404 " }, "Status 2xx, 404"],
    [{ kind: "time", maxMs: 1000 }, "Time at most 1.00 s"],
    [{ kind: "header", name: "Content-Type", op: "exists", value: "" }, "Header Content-Type exists"],
    [{ kind: "header", name: "Content-Type", op: "contains", value: "json" }, "Header Content-Type contains json"],
    [{ kind: "json", path: "$.state", op: "equals", value: "ok" }, "$.state equals ok"],
    [{ kind: "body", pattern: "id=\\d+" }, "Body matches id=\\d+"],
  ])("%j", (check, text) => {
    expect(checkText(check)).toBe(text);
  });
});
