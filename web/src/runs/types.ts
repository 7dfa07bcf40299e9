// A collection run as the page keeps it: its settings, its record and its steps.
import type { ResponseMeta, SendError } from "../core/contract";
import type { ScriptReport } from "../stores/tabs";
import type { DataFile } from "./dataFile";

export interface RunConfig {
  skipped: Record<string, true>;
  iterations: number;
  delayMs: number;
  stopOnFailure: boolean;
  data: DataFile | null;
}

export const defaultRunConfig = (): RunConfig => ({ skipped: {}, iterations: 1, delayMs: 0, stopOnFailure: false, data: null });

export const maxIterations = 10_000;

export interface RunItem {
  id: string;
  name: string;
  location: string;
  method: string;
}

export type StopReason =
  | { kind: "stopped" }
  | { kind: "failure" }
  | { kind: "setNextRequest" }
  | { kind: "notFound"; name: string }
  // A setNextRequest loop went past the steps one iteration may take.
  | { kind: "stepLimit"; limit: number };

export type StepState = "running" | "done" | "error" | "skipped";

export interface RunStep {
  key: string;
  iteration: number;
  itemId: string;
  name: string;
  location: string;
  method: string;
  url: string;
  state: StepState;
  scripts: ScriptReport;
  meta?: ResponseMeta;
  error?: SendError;
}

export interface RunRecord {
  status: "running" | "done";
  startedAt: number;
  finishedAt: number | null;
  iterations: number;
  total: number;
  steps: RunStep[];
  reason: StopReason | null;
  environment: string | null;
}

// The iteration count as a run takes it: whole, 1 to 10,000.
export function clampIterations(value: unknown): number {
  const whole = Math.floor(Number(value));
  if (Number.isNaN(whole) || whole < 1) return 1;
  return Math.min(whole, maxIterations);
}

export const stepFailed = (step: RunStep) =>
  step.state === "error" || step.scripts.errors.length > 0 || step.scripts.tests.some((test) => test.status === "failed");
