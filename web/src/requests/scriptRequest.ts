// Requests made by scripts with pm.sendRequest: nothing inherited, nothing resolved.
import type { KeyValue } from "../core/contract";
import { VariableScope } from "../variables";
import { buildRequest } from "./build";
import type { BuildOptions, BuiltRequest } from "./built";
import { defaultAuth, defaultBody, normaliseRequestDocument, type Auth, type Body, type FormField } from "./document";

export interface SimpleRequest {
  method?: string;
  url?: string;
  headers?: { key: string; value: string; disabled?: boolean }[];
  body?: { mode?: string; raw?: string; language?: string; fields?: { key: string; value: string; disabled?: boolean; contentType?: string }[]; query?: string; variables?: string };
  auth?: { type?: string; token?: string; username?: string; password?: string; key?: string; value?: string; in?: string };
}

const rows = (list: { key: string; value: string; disabled?: boolean }[] = []): KeyValue[] => list.map((row) => ({ key: row.key, value: row.value, enabled: !row.disabled }));

function bodyOf(body: SimpleRequest["body"]): Body {
  const mode = body?.mode ?? "none";
  const base = { ...defaultBody(), mode };
  if (mode === "raw") return { ...base, raw: body?.raw ?? "", language: body?.language ?? "text" };
  if (mode === "urlencoded") return { ...base, urlencoded: rows(body?.fields) };
  if (mode === "formdata") {
    const fields: FormField[] = (body?.fields ?? []).map((field) => ({ key: field.key, value: field.value, kind: "text", files: [], enabled: !field.disabled, contentType: field.contentType }));
    return { ...base, formdata: fields };
  }
  if (mode === "graphql") return { ...base, graphqlQuery: body?.query ?? "", graphqlVariables: body?.variables ?? "" };
  return base;
}

function authOf(auth: SimpleRequest["auth"]): Auth {
  switch (auth?.type) {
    case "bearer":
      return { ...defaultAuth("bearer"), bearerToken: auth.token ?? "" };
    case "basic":
      return { ...defaultAuth("basic"), basicUsername: auth.username ?? "", basicPassword: auth.password ?? "" };
    case "apikey":
      return { ...defaultAuth("apikey"), apikeyKey: auth.key ?? "", apikeyValue: auth.value ?? "", apikeyIn: auth.in === "query" ? "query" : "header" };
    default:
      return defaultAuth("none");
  }
}

export function buildScriptRequest(simple: SimpleRequest, options: BuildOptions): BuiltRequest {
  const document = normaliseRequestDocument({
    method: simple.method ?? "GET",
    url: simple.url ?? "",
    headers: rows(simple.headers),
    body: bodyOf(simple.body),
    auth: authOf(simple.auth),
    settings: { disableBodyPruning: true },
  });
  const timeoutMs = options.timeoutMs === 0 ? 30000 : options.timeoutMs;
  return buildRequest(document, new VariableScope([]), [], { ...options, timeoutMs }, (text) => text);
}
