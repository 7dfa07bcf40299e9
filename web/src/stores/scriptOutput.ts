// What a script run reports, as the console and the tabs' responses keep it: its
// lines, errors, test results and visualization.

export type ScriptEvent = "prerequest" | "test";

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
