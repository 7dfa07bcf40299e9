// The documents a script run takes and gives, shared by the host and the worker.
import type { Cookie, RequestData, Variable } from "../core/contract";
import type { ScriptEvent, NoticeCode, Notice, ConsoleLevel, ConsoleLine, ScriptError, TestResult, Visualization } from "../stores/scriptOutput";

// What a run reports is kept by the console and the tabs' responses.
export type { ScriptEvent, NoticeCode, Notice, ConsoleLevel, ConsoleLine, ScriptError, TestResult, Visualization };

export interface ScriptSource {
  source: string;
  code: string;
}

export interface ScriptVariables {
  environment: Variable[] | null;
  environmentName: string;
  collection: Variable[] | null;
  globals: Variable[];
  local: Record<string, string>;
}

export interface ScriptResponse {
  code: number;
  status: string;
  headers: [string, string][];
  body: string;
  responseTime: number;
  responseSize: number;
  headersSize: number;
}

export interface ScriptInfo {
  requestName: string;
  requestId: string;
  agent: boolean;
  inRun: boolean;
  iteration: number;
  iterationCount: number;
}

export interface ScriptJob {
  event: ScriptEvent;
  scripts: ScriptSource[];
  variables: ScriptVariables;
  request: RequestData;
  response: ScriptResponse | null;
  info: ScriptInfo;
  data: Record<string, unknown>;
  cookies: Cookie[];
}

export interface ResultVariables {
  environment: Variable[] | null;
  environmentName: string;
  collection: Variable[] | null;
  globals: Variable[];
  local: Record<string, string>;
}

export interface ScriptResult {
  tests: TestResult[];
  console: ConsoleLine[];
  errors: ScriptError[];
  visualization?: Visualization;
  variables: ResultVariables;
  request: RequestData;
  next?: string | null;
  skipped?: boolean;
  cancelled?: boolean;
}

// pm.sendRequest's request as the worker hands it to the host.
export interface ScriptSendRequest {
  method: string;
  url: string;
  headers: { key: string; value: string; disabled?: boolean }[];
  body: Record<string, unknown> | null;
  auth: Record<string, unknown> | null;
}

export type AskOperation =
  | { op: "get"; url: string; name: string }
  | { op: "getAll"; url: string }
  | { op: "set"; url: string; cookie: Record<string, unknown> }
  | { op: "unset"; url: string; name: string }
  | { op: "clear"; url: string }
  | { op: "vault.get"; key: string }
  | { op: "vault.set"; key: string; value: string }
  | { op: "vault.unset"; key: string };

export type HostMessage =
  | { job: ScriptJob }
  | { sent: number; response?: ScriptResponse; error?: string }
  | { answered: number; value?: unknown; error?: string };

export type WorkerMessage =
  | { log: ConsoleLine }
  | { send: number; request: ScriptSendRequest; source?: string }
  | { ask: number; op: AskOperation }
  | { run: ScriptResult }
  | { error: string };
