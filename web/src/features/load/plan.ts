// The plan `load_start` receives, filled from the settings and the prepared requests.
import type { HeaderPair, HttpOptions, OutBody } from "../../core/contract";
import { rowVariables } from "../../runs";
import type { CheckSpec, ExtractSpec } from "./checks";
import type { LoadData, LoadModel, LoadSettings } from "./settings";
import { loadShape, passLimit, type Point } from "./shape";

export interface LoadRequest {
  name: string;
  method: string;
  url: string;
  headers: HeaderPair[];
  body: OutBody;
  options: HttpOptions;
  basic: { username: string; password: string } | null;
  checks: CheckSpec[];
  extract: ExtractSpec[];
}

export interface GroupSpec {
  name: string;
  first: number;
  last: number;
}

export interface ScenarioSpec {
  name: string;
  share: number;
  requests: number[];
}

export interface Target {
  collectionId: string;
  folderId: string | null;
}

export interface PlanData {
  columns: string[];
  rows: string[][];
  mode: LoadData["mode"];
  atEnd: LoadData["atEnd"];
}

export interface LoadPlan {
  id: string;
  requests: LoadRequest[];
  model: LoadModel;
  points: Point[];
  maxUsers: number;
  thinkMs: number;
  pacingMs: number;
  passesPerUser: number | null;
  newConnection: boolean;
  stopOnErrors: number | null;
  data: PlanData | null;
  cookies: boolean;
  variables: [string, string][];
  apdexMs: number | null;
  groups: GroupSpec[];
  scenarios: ScenarioSpec[];
  meta: unknown;
  target: Target;
}

export interface PlanParts {
  groups: GroupSpec[];
  scenarios: ScenarioSpec[];
  meta: unknown;
  target: Target;
}

function planData(data: LoadData | null): PlanData | null {
  if (!data) return null;
  const { columns } = data.file;
  const rows = data.file.rows.map((row) => {
    const texts = rowVariables(row);
    return columns.map((column) => texts[column] ?? "");
  });
  return { columns, rows, mode: data.mode, atEnd: data.atEnd };
}

const usesApdex = (settings: LoadSettings) => settings.thresholds.some((threshold) => threshold.metric === "apdex");

export function buildLoadPlan(
  id: string,
  settings: LoadSettings,
  requests: LoadRequest[],
  cookies: boolean,
  variables: [string, string][],
  parts: PlanParts,
): LoadPlan {
  return {
    id,
    requests,
    model: settings.model,
    points: loadShape(settings),
    maxUsers: Math.round(settings.maxUsers),
    thinkMs: Math.round(settings.thinkMs),
    pacingMs: settings.model === "users" ? Math.max(0, Math.round(settings.pacingMs)) : 0,
    passesPerUser: passLimit(settings),
    newConnection: settings.newConnection,
    stopOnErrors: settings.stopOnErrors === null ? null : settings.stopOnErrors / 100,
    data: planData(settings.data),
    cookies,
    variables,
    apdexMs: usesApdex(settings) && settings.apdexMs > 0 ? settings.apdexMs : null,
    groups: parts.groups,
    scenarios: parts.scenarios,
    meta: parts.meta,
    target: parts.target,
  };
}
