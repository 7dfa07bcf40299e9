// Pass conditions against the numbers of a run, and how conditions and checks read.
import { dateLocale, formatDuration, t } from "../../i18n";
import type { CheckRule, Metric, Threshold } from "./settings";

// The part of a run's summary the conditions read.
export interface StatsSummary {
  count: number;
  errors: number;
  answers: number;
  mean: number;
  min: number;
  p50: number;
  p90: number;
  p95: number;
  p99: number;
  max: number;
  apdex?: number;
}

export interface ConditionResult {
  threshold: Threshold;
  actual: number | null;
  // null: undecided, without a value.
  passed: boolean | null;
}

const timeMetrics = new Set<Metric>(["p50", "p90", "p95", "p99", "mean", "max"]);
const atLeast = new Set<Metric>(["rps", "apdex"]);

export function metricValue(metric: Metric, summary: StatsSummary | undefined, seconds: number): number | null {
  if (!summary) return null;
  switch (metric) {
    case "errors":
      return summary.count > 0 ? (summary.errors / summary.count) * 100 : null;
    case "rps":
      return seconds > 0 ? summary.count / seconds : null;
    case "apdex":
      return typeof summary.apdex === "number" ? summary.apdex : null;
    default:
      return summary.answers > 0 ? summary[metric] : null;
  }
}

// `requests`: the ids of the run's requests, in the order of `totals`.
export function evaluateConditions(thresholds: Threshold[], requests: string[], total: StatsSummary, totals: StatsSummary[], seconds: number): ConditionResult[] {
  return thresholds.map((threshold) => {
    const position = threshold.request === null ? -1 : requests.indexOf(threshold.request);
    const summary = threshold.request === null ? total : position >= 0 ? totals[position] : undefined;
    const actual = metricValue(threshold.metric, summary, seconds);
    const passed = actual === null ? null : atLeast.has(threshold.metric) ? actual >= threshold.value : actual <= threshold.value;
    return { threshold, actual, passed };
  });
}

export const defaultBound = (metric: Metric): number => (metric === "errors" ? 1 : metric === "rps" ? 10 : metric === "apdex" ? 0.9 : 500);

export function metricLabel(metric: Metric): string {
  if (metric === "mean") return t("Mean response time");
  if (metric === "max") return t("Longest response time");
  if (metric === "errors") return t("Share of errors");
  if (metric === "rps") return t("Requests a second");
  if (metric === "apdex") return t("Apdex");
  return t("{metric} response time", { metric });
}

export function metricUnit(metric: Metric): string {
  if (timeMetrics.has(metric)) return t("ms");
  if (metric === "errors") return "%";
  return metric === "rps" ? t("a second") : "";
}

const fixed = (value: number, digits: number) => new Intl.NumberFormat(dateLocale(), { minimumFractionDigits: digits, maximumFractionDigits: digits }).format(value);

export function metricValueText(metric: Metric, value: number): string {
  if (timeMetrics.has(metric)) return formatDuration(value);
  if (metric === "errors") return `${fixed(value, value < 10 ? 2 : 1)} %`;
  if (metric === "rps") return fixed(value, value < 100 ? 1 : 0);
  return fixed(value, 2);
}

// `requestName`: the name of the condition's request, or null for all requests.
export function conditionText(threshold: Threshold, requestName: string | null): string {
  const of = threshold.request === null ? t("all requests") : `“${requestName ?? "?"}”`;
  const value = metricValueText(threshold.metric, threshold.value);
  const bound = atLeast.has(threshold.metric) ? t("at least {value}", { value }) : t("at most {value}", { value });
  return t("{metric}, {of}: {bound}", { metric: metricLabel(threshold.metric), of, bound });
}

function operation(what: string, op: "exists" | "equals" | "contains", value: string): string {
  if (op === "exists") return t("{what} exists", { what });
  return [what, op === "equals" ? t("equals") : t("contains"), value].join(" ");
}

export function checkText(check: CheckRule): string {
  switch (check.kind) {
    case "status":
      return t("Status {codes}", { codes: check.codes.trim() });
    case "time":
      return t("Time at most {time}", { time: formatDuration(check.maxMs) });
    case "header":
      return operation(t("Header {name}", { name: check.name }), check.op, check.value);
    case "json":
      return operation(check.path, check.op, check.value);
    case "body":
      return t("Body matches {pattern}", { pattern: check.pattern });
  }
}
