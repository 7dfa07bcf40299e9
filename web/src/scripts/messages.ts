// The host's reading of what a worker posts: each message against its exact
// shape, with the run's bounds applied. Anything else throws a ShapeError.
import type { RequestData } from "../core/contract";
import { limits } from "./limits";
import { boolean, dictionary, integer, list, nullable, number, oneOf, record, ShapeError, text, type Reader } from "./shape";
import type { AskOperation, ConsoleLine, NoticeCode, ScriptError, ScriptSendRequest, TestResult, Visualization } from "./types";
import { cut } from "./worker/texts";

const noticeCodes: NoticeCode[] = [
  "noEnvironment",
  "noCollection",
  "notInRunner",
  "noRequire",
  "noModulePart",
  "noSendRequest",
  "noCookieJar",
  "noVault",
  "sent",
  "noFiles",
  "timeout",
  "timeoutTotal",
  "crashed",
  "fileRefused",
  "sendFileRefused",
  "badMessage",
  "memory",
];

// Texts shown to the user are cut at their bound; stored values are refused past theirs.
const label = text(limits.label + 1, (value) => cut(value, limits.label));
const lineText = text(limits.lineLength + 1, (value) => cut(value, limits.lineLength));
const value = text(limits.value);
const key = text(limits.label);
const event = oneOf("prerequest", "test");
const notice = record({ code: oneOf(...noticeCodes), subject: label });

export const consoleLine: Reader<ConsoleLine> = record({ level: oneOf("log", "info", "warn", "error"), text: lineText, source: label, event }, { notice });

const scriptError: Reader<ScriptError> = record({ source: label, event, message: label }, { notice });

const testResult: Reader<TestResult> = record({ name: label, source: label, status: oneOf("passed", "failed", "skipped") }, { error: label });

// Only what a run may change of a row is kept.
const variableRow = record({ key, value }, { enabled: boolean }, { loose: true });
const rows = list(variableRow, limits.rows);

const variables = record({
  environment: nullable(rows),
  environmentName: label,
  collection: nullable(rows),
  globals: rows,
  local: dictionary(value, limits.rows),
});

const visualizationText = text(limits.visualization);
const visualization: Reader<Visualization> = (given, at) => {
  if (given === null) return null;
  const members = typeof given === "object" && !Array.isArray(given) ? Object.keys(given) : [];
  if (members.includes("dataJson")) return record({ html: visualizationText, dataJson: visualizationText })(given, at);
  if (members.includes("dataError")) return record({ html: visualizationText, dataError: label })(given, at);
  if (members.includes("tooLarge")) return record({ tooLarge: number })(given, at);
  return record({ error: label })(given, at);
};

const keyValue = record({ key, value }, { enabled: boolean, description: value });

const formField = record({ key, value }, { kind: oneOf("text", "file"), files: list(text(limits.url), limits.fields), enabled: boolean, contentType: label, description: value }, { loose: true });

// The members of a request document a run may change; the rest is the host's own.
const changedBody = record({ mode: key }, { raw: value, urlencoded: list(keyValue, limits.fields), formdata: list(formField, limits.fields), file: nullable(text(limits.url)) }, { loose: true });

export interface ChangedRequest {
  method: string;
  url: string;
  headers?: RequestData["headers"];
  body?: ReturnType<typeof changedBody>;
}

export const changedRequest: Reader<ChangedRequest> = record(
  { method: text(limits.method), url: text(limits.url) },
  { headers: list(keyValue, limits.headers), body: changedBody },
  { loose: true },
);

const scriptResultShape = record(
  { tests: list(testResult, limits.tests), console: list(consoleLine, limits.lines, true), errors: list(scriptError, limits.errors, true), variables, request: changedRequest },
  { visualization, next: nullable(key), skipped: boolean },
);

export type ReadResult = ReturnType<typeof scriptResultShape>;

// pm.sendRequest's request: text bodies only.
const sendHeader = record({ key, value }, { disabled: boolean });
const sendField = record({ key, value }, { disabled: boolean });
const sendBody: Reader<ScriptSendRequest["body"]> = (given, at) => {
  const mode = (given as { mode?: unknown } | null)?.mode;
  switch (mode) {
    case "raw":
      return record({ mode: oneOf("raw"), raw: value, language: oneOf("json", "text", "javascript", "xml", "html") })(given, at);
    case "urlencoded":
      return record({ mode: oneOf("urlencoded"), fields: list(sendField, limits.fields) })(given, at);
    case "formdata":
      return record({ mode: oneOf("formdata"), fields: list(record({ key, value }, { disabled: boolean, contentType: label }), limits.fields) })(given, at);
    case "graphql":
      return record({ mode: oneOf("graphql"), query: value, variables: value })(given, at);
    default:
      throw new ShapeError(`${at}.mode: not a body pm.sendRequest sends`);
  }
};
const sendAuth: Reader<ScriptSendRequest["auth"]> = (given, at) => {
  switch ((given as { type?: unknown } | null)?.type) {
    case "bearer":
      return record({ type: oneOf("bearer"), token: value })(given, at);
    case "basic":
      return record({ type: oneOf("basic"), username: value, password: value })(given, at);
    case "apikey":
      return record({ type: oneOf("apikey"), key: value, value, in: oneOf("header", "query") })(given, at);
    default:
      throw new ShapeError(`${at}.type: not an auth pm.sendRequest sends`);
  }
};
const sendRequest: Reader<ScriptSendRequest> = record({ method: text(limits.method), url: text(limits.url), headers: list(sendHeader, limits.headers), body: nullable(sendBody), auth: nullable(sendAuth) });

// A file in pm.sendRequest's body, however it is spelled.
export function sendsFile(request: unknown): boolean {
  const body = (request as { body?: unknown } | null)?.body as { mode?: unknown; fields?: unknown } | null | undefined;
  if (!body || typeof body !== "object") return false;
  if (body.mode === "file") return true;
  const fields = Array.isArray(body.fields) ? body.fields : [];
  return fields.some((field) => field && typeof field === "object" && ("src" in field || "files" in field || "file" in field || field.type === "file" || field.kind === "file"));
}

const cookieMember = (given: unknown, at: string) => {
  if (given === null || typeof given === "boolean" || given instanceof Date) return given;
  if (typeof given === "number") return number(given, at);
  return text(limits.value)(given, at);
};
const url = text(limits.url);
const askOperation: Reader<AskOperation> = (given, at) => {
  switch ((given as { op?: unknown } | null)?.op) {
    case "get":
      return record({ op: oneOf("get"), url, name: key })(given, at);
    case "getAll":
      return record({ op: oneOf("getAll"), url })(given, at);
    case "set":
      return record({ op: oneOf("set"), url, cookie: dictionary(cookieMember, 50) })(given, at) as AskOperation;
    case "unset":
      return record({ op: oneOf("unset"), url, name: key })(given, at);
    case "clear":
      return record({ op: oneOf("clear"), url })(given, at);
    case "vault.get":
      return record({ op: oneOf("vault.get"), key })(given, at);
    case "vault.set":
      return record({ op: oneOf("vault.set"), key, value })(given, at);
    case "vault.unset":
      return record({ op: oneOf("vault.unset"), key })(given, at);
    default:
      throw new ShapeError(`${at}.op: not an operation`);
  }
};

export type ReadMessage =
  | { log: ConsoleLine }
  | { send: number; request: ScriptSendRequest; source?: string }
  | { sendFile: number; source?: string }
  | { ask: number; op: AskOperation }
  | { run: ReadResult }
  | { error: string };

const messages = {
  log: record({ log: consoleLine }),
  ask: record({ ask: integer, op: askOperation }),
  run: record({ run: scriptResultShape }),
  error: record({ error: label }),
};

export function readWorkerMessage(data: unknown): ReadMessage {
  const members = data && typeof data === "object" && !Array.isArray(data) ? Object.keys(data) : [];
  const kind = members.find((member) => member === "log" || member === "send" || member === "ask" || member === "run" || member === "error");
  if (kind === "send") {
    const source = { source: label };
    const given = data as { request?: unknown };
    if (sendsFile(given.request)) return { sendFile: record({ send: integer, request: (request) => request }, source)(data, "message").send, ...sourceOf(data) };
    return record({ send: integer, request: sendRequest }, source)(data, "message");
  }
  if (!kind) throw new ShapeError("message: not a message of the sandbox");
  return messages[kind](data, "message") as ReadMessage;
}

function sourceOf(data: unknown): { source?: string } {
  const source = (data as { source?: unknown }).source;
  return typeof source === "string" ? { source: cut(source, limits.label) } : {};
}
