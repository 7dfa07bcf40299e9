// The documents a script run takes and gives, shared by the host and the worker.
import type { Cookie, RequestData, Variable } from "../core/contract";

export type ScriptEvent = "prerequest" | "test";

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

export type NoticeCode =
  | "noEnvironment"
  | "noCollection"
  | "notInRunner"
  | "noRequire"
  | "noModulePart"
  | "noSendRequest"
  | "noCookieJar"
  | "noVault"
  | "sent"
  | "noFiles"
  | "timeout"
  | "timeoutTotal"
  | "crashed"
  | "fileRefused"
  | "sendFileRefused"
  | "badMessage"
  | "memory";

export interface Notice {
  code: NoticeCode;
  subject: string;
}

export type ConsoleLevel = "log" | "info" | "warn" | "error";

export interface ConsoleLine {
  level: ConsoleLevel;
  text: string;
  source: string;
  event: ScriptEvent;
  notice?: Notice;
}

export interface ScriptError {
  source: string;
  event: ScriptEvent;
  message: string;
  notice?: Notice;
}

export interface TestResult {
  name: string;
  source: string;
  status: "passed" | "failed" | "skipped";
  error?: string;
}

export type Visualization =
  | null
  | { html: string; dataJson: string }
  | { html: string; dataError: string }
  | { error: string }
  | { tooLarge: number };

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
