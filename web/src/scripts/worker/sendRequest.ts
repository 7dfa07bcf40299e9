// pm.sendRequest's argument as the plain request the host sends.
import type { ScriptSendRequest } from "../types";
import { PropertyList } from "./propertyList";

type Loose = Record<string, unknown>;

const rawLanguages = new Set(["json", "text", "javascript", "xml", "html"]);

function headersOf(given: unknown): ScriptSendRequest["headers"] {
  if (given === undefined || given === null) return [];
  if (given instanceof PropertyList) given = given.members;
  if (typeof given === "string") return new PropertyList("header", given.split(/\r?\n/).filter((line) => line.includes(":"))).members.map(plainHeader);
  if (Array.isArray(given)) return new PropertyList("header", given).members.map(plainHeader);
  if (typeof given === "object") return Object.entries(given as Loose).map(([key, value]) => ({ key, value: String(value) }));
  return [];
}

function plainHeader(member: { key: string; value: string | null; disabled?: boolean }): ScriptSendRequest["headers"][number] {
  return { key: member.key, value: member.value ?? "", ...(member.disabled ? { disabled: true } : {}) };
}

function fieldsOf(given: unknown): Loose[] {
  const list = given instanceof PropertyList ? given.members : Array.isArray(given) ? given : [];
  return list.map((field) => ({ ...(field as Loose) }));
}

function bodyOf(given: unknown, droppedFiles: () => void): Loose | null {
  if (typeof given === "string") return { mode: "raw", raw: given, language: "text" };
  if (!given || typeof given !== "object") return null;
  const body = given as Loose;
  switch (body.mode) {
    case "raw": {
      const language = ((body.options as Loose | undefined)?.raw as Loose | undefined)?.language;
      return { mode: "raw", raw: String(body.raw ?? ""), language: typeof language === "string" && rawLanguages.has(language) ? language : "text" };
    }
    case "urlencoded":
      return { mode: "urlencoded", fields: fieldsOf(body.urlencoded).map(({ key, value, disabled }) => ({ key, value: String(value ?? ""), ...(disabled ? { disabled } : {}) })) };
    case "formdata": {
      const fields = fieldsOf(body.formdata);
      const texts = fields.filter((field) => field.type !== "file" && field.src === undefined);
      if (texts.length < fields.length) droppedFiles();
      return { mode: "formdata", fields: texts.map(({ key, value, disabled, contentType }) => ({ key, value: String(value ?? ""), ...(disabled ? { disabled } : {}), ...(contentType ? { contentType } : {}) })) };
    }
    case "file":
      droppedFiles();
      return null;
    case "graphql": {
      const graphql = (body.graphql ?? {}) as Loose;
      const variables = graphql.variables ?? "";
      return { mode: "graphql", query: String(graphql.query ?? ""), variables: typeof variables === "string" ? variables : JSON.stringify(variables) };
    }
    default:
      return null;
  }
}

function listValue(list: unknown, key: string): unknown {
  if (Array.isArray(list)) return (list as Loose[]).find((entry) => entry.key === key)?.value;
  if (list && typeof list === "object") return (list as Loose)[key];
  return undefined;
}

function authOf(given: unknown): Loose | null {
  if (!given || typeof given !== "object") return null;
  const auth = given as Loose;
  const settings = auth[String(auth.type)];
  const read = (key: string) => String(listValue(settings, key) ?? "");
  switch (auth.type) {
    case "bearer":
      return { type: "bearer", token: read("token") };
    case "basic":
      return { type: "basic", username: read("username"), password: read("password") };
    case "apikey":
      return { type: "apikey", key: read("key"), value: read("value"), in: read("in") === "query" ? "query" : "header" };
    default:
      return null;
  }
}

export function normalizeSendRequest(given: unknown, droppedFiles: () => void): ScriptSendRequest {
  if (typeof given === "string") return { method: "GET", url: given, headers: [], body: null, auth: null };
  const plain = (given && typeof (given as { toJSON?: unknown }).toJSON === "function" && !(given instanceof Date) ? given : given ?? {}) as Loose;
  const url = plain.url;
  return {
    method: String(plain.method || "GET").toUpperCase(),
    url: typeof url === "string" ? url : url ? String(url) : "",
    headers: headersOf(plain.header ?? plain.headers),
    body: bodyOf(plain.body, droppedFiles),
    auth: authOf(plain.auth),
  };
}
