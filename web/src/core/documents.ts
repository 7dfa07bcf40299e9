// The request, folder and collection documents as the page edits them, with
// their defaults; every document read from the core or a saved tab is laid
// over these so that a missing field reads as its default.
import type { KeyValue, RequestData, Variable } from "./contract";

export type AuthType = "inherit" | "none" | "bearer" | "basic" | "apikey" | "unsupported";

export interface Auth {
  type: AuthType | string;
  bearerToken: string;
  basicUsername: string;
  basicPassword: string;
  apikeyKey: string;
  apikeyValue: string;
  apikeyIn: "header" | "query";
  postmanType?: string;
  postmanRaw?: unknown;
  [field: string]: unknown;
}

export type BodyMode = "none" | "raw" | "urlencoded" | "formdata" | "file" | "graphql";

export interface FormField {
  key: string;
  value: string;
  kind: "text" | "file";
  files: string[];
  enabled: boolean;
  contentType?: string;
  description?: string;
}

export interface Body {
  mode: BodyMode | string;
  raw: string;
  language: string;
  urlencoded: KeyValue[];
  formdata: FormField[];
  file: string | null;
  graphqlQuery: string;
  graphqlVariables: string;
  [field: string]: unknown;
}

export interface Scripts {
  prerequest: string;
  test: string;
  [field: string]: unknown;
}

// true, false, or absent/null for the application's default.
export interface RequestSettings {
  followRedirects?: boolean | null;
  strictSsl?: boolean | null;
  disableBodyPruning?: boolean | null;
  disableCookies?: boolean | null;
  [field: string]: unknown;
}

// A message kept with a WebSocket request, to send again.
export interface SavedMessage {
  name: string;
  body: string;
  format: "text" | "json" | "hex" | "base64";
}

export interface RequestDocument extends RequestData {
  method: string;
  url: string;
  params: KeyValue[];
  pathVariables: KeyValue[];
  headers: KeyValue[];
  body: Body;
  auth: Auth;
  scripts: Scripts;
  settings: RequestSettings;
  description: string;
  examples: number;
  protocol?: "websocket";
  messages?: SavedMessage[];
}

export interface FolderDocument {
  description: string;
  auth: Auth;
  scripts: Scripts;
  [field: string]: unknown;
}

export interface CollectionDocument extends FolderDocument {
  variables: Variable[];
}

export function defaultAuth(type: AuthType): Auth {
  return { type, bearerToken: "", basicUsername: "", basicPassword: "", apikeyKey: "", apikeyValue: "", apikeyIn: "header" };
}

export function defaultBody(): Body {
  return { mode: "none", raw: "", language: "json", urlencoded: [], formdata: [], file: null, graphqlQuery: "", graphqlVariables: "" };
}

export const defaultScripts = (): Scripts => ({ prerequest: "", test: "" });

export function defaultRequest(): RequestDocument {
  return {
    method: "GET",
    url: "",
    params: [],
    pathVariables: [],
    headers: [],
    body: defaultBody(),
    auth: defaultAuth("inherit"),
    scripts: defaultScripts(),
    settings: {},
    description: "",
    examples: 0,
  };
}

const objectOf = (value: unknown): Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value) ? (value as Record<string, unknown>) : {};

const listOf = <T>(value: unknown): T[] => (Array.isArray(value) ? (value as T[]) : []);

// Scripts kept under the older "pre" member read as the pre-request script.
function scriptsOf(value: unknown): Scripts {
  const { pre, ...rest } = objectOf(value);
  const scripts = { ...defaultScripts(), ...rest } as Scripts;
  if (typeof pre === "string" && !("prerequest" in rest)) scripts.prerequest = pre;
  return scripts;
}

export function normaliseRequestDocument(data: unknown): RequestDocument {
  const source = objectOf(data);
  const document: RequestDocument = {
    ...defaultRequest(),
    ...source,
    params: listOf(source.params),
    pathVariables: listOf(source.pathVariables),
    headers: listOf(source.headers),
    body: { ...defaultBody(), ...objectOf(source.body) },
    auth: { ...defaultAuth("inherit"), ...objectOf(source.auth) },
    scripts: scriptsOf(source.scripts),
    settings: { ...objectOf(source.settings) },
  };
  if (typeof document.method !== "string" || document.method === "") document.method = "GET";
  if (typeof document.url !== "string") document.url = "";
  if (typeof document.description !== "string") document.description = "";
  return document;
}

export function normaliseFolderDocument(data: unknown): FolderDocument {
  const source = objectOf(data);
  return {
    ...source,
    description: typeof source.description === "string" ? source.description : "",
    auth: { ...defaultAuth("inherit"), ...objectOf(source.auth) },
    scripts: scriptsOf(source.scripts),
  };
}

export function normaliseCollectionDocument(data: unknown): CollectionDocument {
  const source = objectOf(data);
  return {
    ...normaliseFolderDocument(source),
    auth: { ...defaultAuth("none"), ...objectOf(source.auth) },
    variables: listOf(source.variables),
  };
}
