// The short form of a finished run, its first problem and its counts line.
import { localeNumber, translate } from "../i18n";
import { stepFailed, type RunRecord, type RunStep, type StopReason } from "./types";

export type RunProblem =
  | { kind: "error"; name: string; message: string }
  | { kind: "script"; name: string; message: string }
  | { kind: "test"; name: string; test: string }
  | { kind: "notFound"; name: string }
  | { kind: "stepLimit"; limit: number };

export interface RunSummary {
  startedAt: number;
  finishedAt: number;
  environment: string | null;
  outcome: "passed" | "failed" | "stopped";
  reason: StopReason | null;
  requests: number;
  failed: number;
  passedTests: number;
  failedTests: number;
  problem: RunProblem | null;
}

export function stepProblem(step: RunStep): RunProblem | null {
  if (step.state === "error") return { kind: "error", name: step.name, message: step.error?.message ?? "" };
  const error = step.scripts.errors[0];
  if (error) return { kind: "script", name: step.name, message: error.message };
  const test = step.scripts.tests.find((entry) => entry.status === "failed");
  if (test) return { kind: "test", name: step.name, test: test.name };
  return null;
}

function reasonProblem(reason: StopReason | null): RunProblem | null {
  if (reason?.kind === "notFound") return { kind: "notFound", name: reason.name };
  if (reason?.kind === "stepLimit") return { kind: "stepLimit", limit: reason.limit };
  return null;
}

export function summarizeRun(record: RunRecord): RunSummary {
  const steps = record.steps.filter((step) => step.state !== "running");
  let problem: RunProblem | null = null;
  let failed = 0;
  let passedTests = 0;
  let failedTests = 0;
  for (const step of steps) {
    const found = stepProblem(step);
    if (found || stepFailed(step)) failed += 1;
    problem ??= found;
    for (const test of step.scripts.tests) {
      if (test.status === "passed") passedTests += 1;
      else if (test.status === "failed") failedTests += 1;
    }
  }
  const fromReason = reasonProblem(record.reason);
  const outcome = record.reason?.kind === "stopped" ? "stopped" : failed > 0 || fromReason ? "failed" : "passed";
  return {
    startedAt: record.startedAt,
    finishedAt: record.finishedAt ?? Date.now(),
    environment: record.environment,
    outcome,
    reason: record.reason,
    requests: steps.length,
    failed,
    passedTests,
    failedTests,
    problem: problem ?? fromReason,
  };
}

export function problemText(problem: RunProblem): string {
  switch (problem.kind) {
    case "error":
      return translate("{name}: {error}", { name: problem.name, error: problem.message });
    case "script":
      return translate("{name}: the script failed: {error}", { name: problem.name, error: problem.message });
    case "test":
      return translate("{name}: “{test}” failed", { name: problem.name, test: problem.test });
    case "notFound":
      return translate("setNextRequest named “{name}”, which is not in the run", { name: problem.name });
    case "stepLimit":
      return translate("setNextRequest went round {count} steps in one iteration; the run was stopped there", { count: localeNumber(problem.limit) });
  }
}

export function countsText(summary: RunSummary): string {
  const parts = [
    summary.failed > 0
      ? translate("{failed} of {count} request failed|{failed} of {count} requests failed", { failed: localeNumber(summary.failed), count: localeNumber(summary.requests) })
      : translate("{count} request sent|{count} requests sent", { count: localeNumber(summary.requests) }),
  ];
  if (summary.failedTests > 0) parts.push(translate("{count} test failed|{count} tests failed", { count: localeNumber(summary.failedTests) }));
  else if (summary.passedTests > 0) parts.push(translate("{count} test passed|{count} tests passed", { count: localeNumber(summary.passedTests) }));
  return parts.join(" · ");
}
