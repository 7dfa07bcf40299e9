// The searchable texts of each kind of stored document, in the order they are listed.
import type { Variable } from "../../core/contract";

export type Area =
  | "url" | "param" | "pathVariable" | "header" | "body" | "urlencoded" | "formdata" | "graphqlQuery" | "graphqlVariables"
  | "bearerToken" | "basicUsername" | "apikeyKey" | "apikeyValue" | "message" | "prerequest" | "test" | "description" | "variable";

export interface Field {
  path: (string | number)[];
  area: Area;
  key?: string;
  part?: "key" | "value";
  text: string;
}

type Doc = Record<string, unknown>;
type Row = { key?: unknown; value?: unknown; enabled?: unknown; secret?: unknown; kind?: unknown };

const text = (value: unknown) => (typeof value === "string" ? value : "");
const rowsAt = (doc: Doc, name: string): Row[] => (Array.isArray(doc[name]) ? (doc[name] as Row[]) : []);
const objectAt = (doc: Doc, name: string): Doc => (doc[name] && typeof doc[name] === "object" ? (doc[name] as Doc) : {});

function single(out: Field[], path: (string | number)[], area: Area, value: unknown): void {
  if (text(value) !== "") out.push({ path, area, text: text(value) });
}

function rows(out: Field[], base: (string | number)[], area: Area, list: Row[], valueOf: (row: Row) => boolean, keep: (row: Row) => boolean = () => true): void {
  list.forEach((row, at) => {
    if (!keep(row)) return;
    const key = text(row.key);
    if (key !== "") out.push({ path: [...base, at, "key"], area, key, part: "key", text: key });
    if (valueOf(row) && text(row.value) !== "") out.push({ path: [...base, at, "value"], area, key, part: "value", text: text(row.value) });
  });
}

function authFields(out: Field[], doc: Doc): void {
  const auth = objectAt(doc, "auth");
  single(out, ["auth", "bearerToken"], "bearerToken", auth.bearerToken);
  single(out, ["auth", "basicUsername"], "basicUsername", auth.basicUsername);
  single(out, ["auth", "apikeyKey"], "apikeyKey", auth.apikeyKey);
  single(out, ["auth", "apikeyValue"], "apikeyValue", auth.apikeyValue);
}

// The bodies of a WebSocket request's saved messages, keyed by the message's name.
function messageFields(out: Field[], doc: Doc): void {
  const messages = Array.isArray(doc.messages) ? (doc.messages as ({ name?: unknown; body?: unknown } | null)[]) : [];
  messages.forEach((message, at) => {
    if (message && text(message.body) !== "") out.push({ path: ["messages", at, "body"], area: "message", key: text(message.name), text: text(message.body) });
  });
}

function scriptsAndDescription(out: Field[], doc: Doc): void {
  const scripts = objectAt(doc, "scripts");
  single(out, ["scripts", "prerequest"], "prerequest", scripts.prerequest);
  single(out, ["scripts", "test"], "test", scripts.test);
  single(out, ["description"], "description", doc.description);
}

const always = () => true;
const notSecret = (row: Row) => row.secret !== true;

export function requestFields(doc: Doc): Field[] {
  const out: Field[] = [];
  single(out, ["url"], "url", doc.url);
  rows(out, ["params"], "param", rowsAt(doc, "params"), always, (row) => row.enabled === false);
  rowsAt(doc, "pathVariables").forEach((row, at) => single(out, ["pathVariables", at, "value"], "pathVariable", row.value));
  for (const field of out) if (field.area === "pathVariable") field.key = text(rowsAt(doc, "pathVariables")[field.path[1] as number]?.key);
  rows(out, ["headers"], "header", rowsAt(doc, "headers"), always);
  const body = objectAt(doc, "body");
  if (body.mode === "raw") single(out, ["body", "raw"], "body", body.raw);
  if (body.mode === "urlencoded") rows(out, ["body", "urlencoded"], "urlencoded", rowsAt(body, "urlencoded"), always);
  if (body.mode === "formdata") rows(out, ["body", "formdata"], "formdata", rowsAt(body, "formdata"), (row) => row.kind !== "file");
  if (body.mode === "graphql") {
    single(out, ["body", "graphqlQuery"], "graphqlQuery", body.graphqlQuery);
    single(out, ["body", "graphqlVariables"], "graphqlVariables", body.graphqlVariables);
  }
  authFields(out, doc);
  messageFields(out, doc);
  scriptsAndDescription(out, doc);
  return out;
}

function authAndScripts(out: Field[], doc: Doc): void {
  authFields(out, doc);
  scriptsAndDescription(out, doc);
}

export function folderFields(doc: Doc): Field[] {
  const out: Field[] = [];
  authAndScripts(out, doc);
  return out;
}

export function collectionFields(doc: Doc): Field[] {
  const out: Field[] = [];
  rows(out, ["variables"], "variable", rowsAt(doc, "variables"), notSecret);
  authAndScripts(out, doc);
  return out;
}

export function environmentFields(variables: Variable[]): Field[] {
  const out: Field[] = [];
  rows(out, [], "variable", variables as Row[], notSecret);
  return out;
}

// Writes `value` at `path` into a deep copy's place (the copy is made by the caller).
export function writeAt(doc: unknown, path: (string | number)[], value: string): void {
  let node = doc as Record<string | number, unknown>;
  for (const step of path.slice(0, -1)) node = node[step] as Record<string | number, unknown>;
  node[path[path.length - 1]] = value;
}
