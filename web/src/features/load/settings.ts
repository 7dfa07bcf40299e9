// The saved load test of a collection or folder, with its defaults and bounds.
import type { DataFile } from "../../runs";

export type LoadModel = "users" | "rate";
export type LoadProfile = "fixed" | "ramp" | "spike" | "peak" | "steps";
export type CheckOp = "exists" | "equals" | "contains";
export type ValueSource = "json" | "header" | "body";
export type Metric = "p95" | "p99" | "p90" | "p50" | "mean" | "max" | "errors" | "rps" | "apdex";

export const profiles: LoadProfile[] = ["fixed", "ramp", "spike", "peak", "steps"];
export const metrics: Metric[] = ["p95", "p99", "p90", "p50", "mean", "max", "errors", "rps", "apdex"];

export type CheckRule =
  | { kind: "status"; codes: string }
  | { kind: "time"; maxMs: number }
  | { kind: "header"; name: string; op: CheckOp; value: string }
  | { kind: "json"; path: string; op: CheckOp; value: string }
  | { kind: "body"; pattern: string };

export interface ValueRule {
  name: string;
  from: ValueSource;
  path: string;
}

export interface RequestRules {
  checks: CheckRule[];
  values: ValueRule[];
}

export interface Threshold {
  metric: Metric;
  request: string | null;
  value: number;
}

export interface LoadData {
  file: DataFile;
  mode: "user" | "queue";
  atEnd: "wrap" | "stop";
}

export interface Transaction {
  name: string;
  first: string;
  last: string;
}

export interface Scenario {
  folderId: string | null;
  share: number;
}

export interface LoadSettings {
  skipped: Record<string, boolean>;
  environmentId: string | null;
  model: LoadModel;
  profile: LoadProfile;
  users: number;
  rate: number;
  maxUsers: number;
  duration: number;
  ramp: number;
  steps: number;
  thinkMs: number;
  pacingMs: number;
  passesPerUser?: number | null;
  oncePerUser?: boolean;
  newConnection: boolean;
  stopOnErrors: number | null;
  data: LoadData | null;
  rules: Record<string, RequestRules>;
  thresholds: Threshold[];
  apdexMs: number;
  setup: string | null;
  teardown: string | null;
  groups: Transaction[];
  scenarios: Scenario[];
}

export const limits = {
  users: 1000,
  rate: 50_000,
  duration: 86_400,
  thinkMs: 600_000,
  pacingMs: 3_600_000,
  passes: 10_000,
  minSteps: 2,
  maxSteps: 20,
};

export function defaultLoadSettings(environmentId: string | null): LoadSettings {
  return {
    skipped: {},
    environmentId,
    model: "users",
    profile: "ramp",
    users: 10,
    rate: 20,
    maxUsers: 100,
    duration: 60,
    ramp: 15,
    steps: 5,
    thinkMs: 500,
    pacingMs: 0,
    newConnection: false,
    stopOnErrors: 50,
    data: null,
    rules: {},
    thresholds: [],
    apdexMs: 500,
    setup: null,
    teardown: null,
    groups: [],
    scenarios: [],
  };
}

// Where a target's settings are kept in kv "load.tests".
export const targetKey = (collectionId: string, folderId: string | null) => folderId ?? `collection:${collectionId}`;

export const newCheck = (kind: CheckRule["kind"]): CheckRule => {
  switch (kind) {
    case "status":
      return { kind, codes: "200" };
    case "time":
      return { kind, maxMs: 1000 };
    case "header":
      return { kind, name: "", op: "exists", value: "" };
    case "json":
      return { kind, path: "$.", op: "exists", value: "" };
    case "body":
      return { kind, pattern: "" };
  }
};

export const newValue = (): ValueRule => ({ name: "", from: "json", path: "$." });

export const newThreshold = (): Threshold => ({ metric: "p95", request: null, value: 500 });
