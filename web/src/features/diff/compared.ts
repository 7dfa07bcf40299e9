// The other side of a comparison, made from a history entry or a saved example.
import type { ExampleRow, HistoryDetail, ResponseMeta, Timings } from "../../core/contract";
import { normaliseRequestDocument } from "../../requests/document";

export type NoBody = "file" | "binary" | "notKept";

export interface ComparedRequest {
  method: string;
  url: string;
  headers: [string, string][] | null;
  body: string | null;
  bodyNote: "sent" | "draft" | "notKept";
}

export interface OtherResponse {
  status: number;
  statusText: string;
  headers: [string, string][];
  body: string | null;
  noBody?: NoBody;
  bodyKind: string;
  size: number;
  durationMs: number | null;
  timings: Timings | null;
  request: ComparedRequest | null;
  at: number;
  key: string;
}

export type CompareSource =
  | { kind: "history"; id: number; at: number }
  | { kind: "example"; example: ExampleRow }
  | { kind: "environment"; envId: string | null; name: string };

// The outgoing header lines of a connection log, after the request line.
export function sentHeaders(meta: ResponseMeta | null): [string, string][] | null {
  if (!meta) return null;
  const lines = meta.log.filter((line) => line.kind === "out").slice(1);
  return lines
    .map((line) => line.text)
    .filter((text) => text.includes(":"))
    .map((text) => {
      const colon = text.indexOf(":");
      return [text.slice(0, colon).trim(), text.slice(colon + 1).trim()] as [string, string];
    });
}

// A request document's body as written, before variables and scripts.
export function writtenBody(data: unknown): string {
  const body = normaliseRequestDocument(data).body;
  const enabled = <T extends { key: string; enabled?: boolean }>(fields: T[]) => fields.filter((field) => field.enabled !== false && field.key);
  switch (body.mode) {
    case "raw":
      return body.raw;
    case "urlencoded":
      return enabled(body.urlencoded).map((field) => `${field.key}=${field.value}`).join("\n");
    case "formdata":
      return enabled(body.formdata)
        .map((field) => (field.kind === "file" ? `${field.key}=${field.files.map((path) => `@${path}`).join(", ")}` : `${field.key}=${field.value}`))
        .join("\n");
    case "file":
      return body.file ? `@${body.file}` : "";
    case "graphql":
      return body.graphqlVariables.trim() ? `${body.graphqlQuery}\n\n${body.graphqlVariables}` : body.graphqlQuery;
    default:
      return "";
  }
}

export function historyRequest(detail: HistoryDetail): ComparedRequest {
  const body = detail.request ? writtenBody(detail.request) : "";
  return { method: detail.entry.method, url: detail.entry.url, headers: sentHeaders(detail.response as ResponseMeta | null), body, bodyNote: body !== "" ? "draft" : "sent" };
}

export function historyOther(detail: HistoryDetail, body: string | null, noBody?: NoBody): OtherResponse {
  const meta = detail.response as ResponseMeta;
  return {
    status: meta.status,
    statusText: meta.statusText,
    headers: meta.headers,
    body,
    ...(noBody ? { noBody } : {}),
    bodyKind: meta.bodyKind,
    size: meta.bodySize,
    durationMs: meta.timings?.total ?? null,
    timings: meta.timings ?? null,
    request: historyRequest(detail),
    at: detail.entry.createdAt,
    key: `${meta.execId}|${detail.entry.id}`,
  };
}

const bodyKindOf = (example: ExampleRow): string => (example.body === "" ? "empty" : ["json", "xml", "html"].includes(example.language) ? example.language : "text");

export function exampleOther(example: ExampleRow): OtherResponse {
  const line = example.request ?? "";
  const method = /^[A-Z]+(?=\s)/.exec(line)?.[0] ?? "";
  return {
    status: example.code ?? 0,
    statusText: example.status,
    headers: example.headers.filter((header) => header.enabled !== false && header.key).map((header) => [header.key, header.value]),
    body: example.body,
    bodyKind: bodyKindOf(example),
    size: new TextEncoder().encode(example.body).length,
    durationMs: null,
    timings: null,
    request: { method, url: method ? line.slice(method.length).trim() : line, headers: null, body: example.requestBody ?? null, bodyNote: example.requestBody ? "draft" : "notKept" },
    at: Date.now(),
    key: `example:${crypto.randomUUID()}`,
  };
}
