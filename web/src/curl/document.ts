// The request document a pasted command becomes, in the shape the editor keeps.
import type { KeyValue } from "../core/contract";

export interface CurlFormField {
  key: string;
  value: string;
  kind: "text" | "file";
  files: string[];
  enabled: boolean;
  contentType?: string;
}

export interface CurlBody {
  mode: "none" | "raw" | "urlencoded" | "formdata" | "file";
  raw: string;
  language: string;
  urlencoded: KeyValue[];
  formdata: CurlFormField[];
  file: string | null;
  graphqlQuery: string;
  graphqlVariables: string;
}

export interface CurlAuth {
  type: "inherit" | "basic";
  bearerToken: string;
  basicUsername: string;
  basicPassword: string;
  apikeyKey: string;
  apikeyValue: string;
  apikeyIn: "header";
}

export interface CurlRequest {
  method: string;
  url: string;
  params: KeyValue[];
  pathVariables: KeyValue[];
  headers: KeyValue[];
  body: CurlBody;
  auth: CurlAuth;
  scripts: { prerequest: string; test: string };
  settings: { followRedirects?: boolean; strictSsl?: boolean; disableBodyPruning?: boolean };
  description: string;
  examples: number;
  [field: string]: unknown;
}

export const emptyBody = (): CurlBody => ({ mode: "none", raw: "", language: "json", urlencoded: [], formdata: [], file: null, graphqlQuery: "", graphqlVariables: "" });

export const inheritedAuth = (): CurlAuth => ({ type: "inherit", bearerToken: "", basicUsername: "", basicPassword: "", apikeyKey: "", apikeyValue: "", apikeyIn: "header" });

// Query parameters split at "&" and at the first "=", as written.
export function queryParams(url: string): KeyValue[] {
  const question = url.indexOf("?");
  if (question < 0) return [];
  const hash = url.indexOf("#", question);
  const query = url.slice(question + 1, hash < 0 ? undefined : hash);
  return query
    .split("&")
    .filter((piece) => piece !== "")
    .map((piece) => {
      const equals = piece.indexOf("=");
      return equals < 0 ? { key: piece, value: "", enabled: true } : { key: piece.slice(0, equals), value: piece.slice(equals + 1), enabled: true };
    });
}

// The ":name" segments of the URL's path.
export function pathVariables(url: string): KeyValue[] {
  const base = url.split(/[?#]/)[0];
  const scheme = base.indexOf("://");
  const slash = base.indexOf("/", scheme < 0 ? 0 : scheme + 3);
  const names = slash < 0 ? [] : base.slice(slash).split("/").flatMap((segment) => /^:([A-Za-z0-9_-]+)$/.exec(segment)?.[1] ?? []);
  return [...new Set(names)].map((key) => ({ key, value: "", enabled: true }));
}
