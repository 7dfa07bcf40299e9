// The documentation of a collection as one document, built from its stored records,
// its saved examples and the tree's order. Secrets typed in place never reach it:
// header, query and path values under secret names show as "<secret>" unless they
// are only {{name}} references, as the auth fields are.
import type { Example, FolderRecord, RequestRecord } from "../../core/contract";
import { t } from "../../i18n";
import { authLabel, effectiveAuth, type AuthLink } from "../../requests/auth";
import { normaliseCollectionDocument, normaliseFolderDocument, normaliseRequestDocument, type Auth, type RequestDocument } from "../../requests/document";
import { isSensitiveHeader, isSecretName } from "../../stores/vault/secrets";

export interface DocRow {
  key: string;
  value: string;
  description: string;
  file: boolean;
}

export type DocBody =
  | { kind: "raw"; language: string; text: string }
  | { kind: "graphql"; query: string; variables: string }
  | { kind: "fields"; mode: "formdata" | "urlencoded"; fields: DocRow[] }
  | { kind: "file"; name: string };

export interface DocExample {
  name: string;
  code: number | null;
  status: string;
  request: string;
  headers: { key: string; value: string }[];
  body: string;
  language: string;
}

export interface DocRequest {
  kind: "request";
  id: string;
  name: string;
  method: string;
  url: string;
  description: string;
  auth: { label: string; from: string | null } | null;
  pathVariables: DocRow[];
  params: DocRow[];
  headers: DocRow[];
  body: DocBody | null;
  messages: { name: string; format: string; body: string }[];
  code: DocCode | null;
  examples: DocExample[];
}

// The example request in the chosen language.
export interface DocCode {
  language: string;
  syntax: string;
  text: string;
}

export type MakeCode = (request: RequestDocument, chain: AuthLink[]) => DocCode | null;

export interface DocFolder {
  kind: "folder";
  id: string;
  name: string;
  description: string;
  items: DocItem[];
}

export type DocItem = DocRequest | DocFolder;

export interface DocCollection {
  id: string;
  name: string;
  description: string;
  auth: { label: string } | null;
  items: DocItem[];
  requests: number;
}

export interface DocSource {
  collection: { id: string; name: string; data: unknown };
  // Child ids in the tree's order, by parent ("c:" and the collection id for the top level).
  children: Record<string, string[]>;
  requests: RequestRecord[];
  folders: FolderRecord[];
  examples: Record<string, Example[]>;
}

export const secretShown = "<secret>";
const onlyReferences = (value: string) => /^(\s*\{\{[^{}]+\}\}\s*)+$/.test(value);
const bodylessMethods = new Set(["GET", "HEAD", "COPY", "PURGE", "UNLOCK"]);
const lastSegment = (path: string) => path.split(/[/\\]/).pop() ?? path;

// A value under a secret name, typed in place, is not shown.
export function maskedValue(key: string, value: string, secretKey: (key: string) => boolean): string {
  return value !== "" && secretKey(key) && !onlyReferences(value) ? secretShown : value;
}

// The query of a URL with the values of secret-named pairs masked.
export function maskedUrl(url: string): string {
  const at = url.indexOf("?");
  if (at < 0) return url;
  const [query, hash = null] = url.slice(at + 1).split(/#(.*)/s, 2);
  const pairs = query.split("&").map((pair) => {
    const equals = pair.indexOf("=");
    if (equals < 0) return pair;
    const key = pair.slice(0, equals);
    let name = key;
    try {
      name = decodeURIComponent(key.replace(/\+/g, " "));
    } catch {
      // a broken escape is read as written
    }
    return `${key}=${maskedValue(name, pair.slice(equals + 1), isSecretName)}`;
  });
  return `${url.slice(0, at + 1)}${pairs.join("&")}${hash === null ? "" : `#${hash}`}`;
}

const keyed = <T extends { key?: string }>(rows: T[]) => rows.filter((row) => typeof row.key === "string" && row.key.trim() !== "");
const enabled = <T extends { enabled?: boolean }>(rows: T[]) => rows.filter((row) => row.enabled !== false);

function rowsOf(rows: { key: string; value: string; description?: string }[], secretKey: (key: string) => boolean): DocRow[] {
  return rows.map((row) => ({ key: row.key, value: maskedValue(row.key, String(row.value ?? ""), secretKey), description: row.description ?? "", file: false }));
}

function bodyOf(request: RequestDocument, method: string): DocBody | null {
  const { body } = request;
  if (body.mode === "none" || (bodylessMethods.has(method) && request.settings.disableBodyPruning !== true)) return null;
  if (body.mode === "raw") return body.raw === "" ? null : { kind: "raw", language: body.language || "text", text: body.raw };
  if (body.mode === "graphql") return body.graphqlQuery.trim() === "" ? null : { kind: "graphql", query: body.graphqlQuery, variables: body.graphqlVariables };
  if (body.mode === "urlencoded" || body.mode === "formdata") {
    const source: { key: string; value: string; kind: string; files: string[]; enabled?: boolean; description?: string }[] =
      body.mode === "urlencoded" ? body.urlencoded.map((row) => ({ ...row, kind: "text", files: [] })) : body.formdata;
    const fields = keyed(enabled(source)).map((field) => {
      const file = field.kind === "file";
      const value = file ? (field.files ?? []).map(lastSegment).join(", ") : maskedValue(field.key, String(field.value ?? ""), isSecretName);
      return { key: field.key, value, description: field.description ?? "", file };
    });
    return fields.length === 0 ? null : { kind: "fields", mode: body.mode, fields };
  }
  if (body.mode === "file" && body.file) return { kind: "file", name: lastSegment(body.file) };
  return null;
}

function authOf(auth: Partial<Auth>, chain: AuthLink[], collectionHasAuth: boolean): DocRequest["auth"] {
  const found = effectiveAuth(auth, chain);
  if (!found || (found.auth.type === "none" && !collectionHasAuth)) return null;
  const from = found.source === "folder" ? t("inherited from folder “{name}”", { name: found.name }) : found.source === "collection" ? t("inherited from the collection") : null;
  return { label: authLabel(found.auth), from };
}

function exampleOf(example: Example): DocExample {
  const request = typeof example.request === "string" ? example.request : "";
  const headers = enabled(example.headers ?? []).map((row) => ({ key: row.key, value: row.value }));
  return { name: example.name, code: example.code, status: example.status, request, headers, body: example.body ?? "", language: example.language || "text" };
}

function requestOf(record: RequestRecord, chain: AuthLink[], collectionHasAuth: boolean, examples: Example[], makeCode: MakeCode | undefined): DocRequest {
  const document = normaliseRequestDocument(record.data);
  const socket = document.protocol === "websocket";
  const method = socket ? "WS" : document.method.trim().toUpperCase() || "GET";
  const messages = socket && Array.isArray(document.messages) ? (document.messages as { name?: string; format?: string; body?: string }[]) : [];
  return {
    kind: "request",
    id: record.id,
    name: record.name,
    method,
    url: maskedUrl(document.url.trim()),
    description: document.description,
    auth: authOf(document.auth, chain, collectionHasAuth),
    pathVariables: rowsOf(keyed(document.pathVariables), isSecretName),
    params: rowsOf(keyed(enabled(document.params)), isSecretName),
    headers: rowsOf(keyed(enabled(document.headers)), isSensitiveHeader),
    body: socket ? null : bodyOf(document, method),
    messages: messages.map((message) => ({ name: message.name ?? "", format: message.format ?? "text", body: message.body ?? "" })),
    code: socket || !makeCode ? null : makeCode(document, chain),
    examples: socket ? [] : examples.map(exampleOf),
  };
}

export function buildDocument({ collection, children, requests, folders, examples }: DocSource, makeCode?: MakeCode): DocCollection {
  const data = normaliseCollectionDocument(collection.data);
  const collectionHasAuth = data.auth.type !== "none" && data.auth.type !== "inherit";
  const requestById = new Map(requests.map((record) => [record.id, record]));
  const folderById = new Map(folders.map((record) => [record.id, record]));
  let count = 0;
  const walk = (key: string, chain: AuthLink[]): DocItem[] =>
    (children[key] ?? []).flatMap((id): DocItem[] => {
      const folder = folderById.get(id);
      if (folder) {
        const folderData = normaliseFolderDocument(folder.data);
        const inner = [{ kind: "folder" as const, id, name: folder.name, auth: folderData.auth }, ...chain];
        return [{ kind: "folder", id, name: folder.name, description: folderData.description, items: walk(id, inner) }];
      }
      const request = requestById.get(id);
      if (!request) return [];
      count++;
      return [requestOf(request, chain, collectionHasAuth, examples[id] ?? [], makeCode)];
    });
  const items = walk(`c:${collection.id}`, [{ kind: "collection", id: collection.id, name: collection.name, auth: data.auth }]);
  return { id: collection.id, name: collection.name, description: data.description, auth: collectionHasAuth ? { label: authLabel(data.auth) } : null, items, requests: count };
}

// Section ids: "doc-" and the item id with only letters, digits, "_" and "-".
export const sectionId = (id: string) => `doc-${id.replace(/[^A-Za-z0-9_-]/g, "")}`;
export const headingLevel = (depth: number) => Math.min(6, depth + 2);
