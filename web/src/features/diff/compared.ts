// The other side of a comparison, made from a history entry or a saved example.
import type { ExampleRow, HistoryDetail, RequestData, ResponseMeta } from "../../core/contract";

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
  request: ComparedRequest | null;
  at: number;
  key: string;
}

export type CompareSource = { kind: "history"; id: number; at: number } | { kind: "example"; example: ExampleRow };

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

interface Field {
  key?: string;
  value?: string;
  enabled?: boolean;
  type?: string;
  src?: string | string[];
}

const enabledFields = (fields: unknown): Field[] => (Array.isArray(fields) ? (fields as Field[]).filter((field) => field.enabled !== false && field.key) : []);

// A request document's body as written, before variables and scripts.
export function writtenBody(data: RequestData): string {
  const body = (data.body ?? { mode: "none" }) as Record<string, unknown>;
  switch (body.mode) {
    case "raw":
      return String(body.raw ?? "");
    case "urlencoded":
      return enabledFields(body.urlencoded).map((field) => `${field.key}=${field.value ?? ""}`).join("\n");
    case "formdata":
      return enabledFields(body.formdata)
        .map((field) => {
          if (field.type !== "file") return `${field.key}=${field.value ?? ""}`;
          const paths = Array.isArray(field.src) ? field.src : field.src ? [field.src] : [];
          return `${field.key}=${paths.map((path) => `@${path}`).join(", ")}`;
        })
        .join("\n");
    case "file":
      return `@${String((body.file as { src?: string } | undefined)?.src ?? "")}`;
    case "graphql": {
      const graphql = (body.graphql ?? {}) as { query?: string; variables?: string };
      return graphql.variables?.trim() ? `${graphql.query ?? ""}\n\n${graphql.variables}` : String(graphql.query ?? "");
    }
    default:
      return "";
  }
}

export function historyRequest(detail: HistoryDetail): ComparedRequest {
  const body = detail.request ? writtenBody(detail.request as RequestData) : "";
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
    request: { method, url: method ? line.slice(method.length).trim() : line, headers: null, body: example.requestBody ?? null, bodyNote: example.requestBody ? "draft" : "notKept" },
    at: Date.now(),
    key: `example:${crypto.randomUUID()}`,
  };
}
