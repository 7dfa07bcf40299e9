// The editor's panels, which one shows, and the badge or dot each carries.
import type { KeyValue } from "../../../core/contract";
import type { RequestDocument } from "../../../requests/document";

export type PanelId = "message" | "params" | "auth" | "headers" | "body" | "scripts" | "settings" | "docs";

export type Badge = { kind: "count"; count: number } | { kind: "dot" } | { kind: "text"; text: string } | null;

const httpPanels: PanelId[] = ["params", "auth", "headers", "body", "scripts", "settings", "docs"];
const socketPanels: PanelId[] = ["message", "params", "auth", "headers", "settings", "docs"];

export const isWebSocket = (request: RequestDocument) => request.protocol === "websocket";

export const panelsOf = (request: RequestDocument): PanelId[] => (isWebSocket(request) ? socketPanels : httpPanels);

export function defaultPanel(request: RequestDocument): PanelId {
  if (isWebSocket(request)) return "message";
  return request.body.mode !== "none" && request.method.toUpperCase() !== "GET" ? "body" : "params";
}

export function shownPanel(request: RequestDocument, chosen: string | null): PanelId {
  const panels = panelsOf(request);
  return panels.includes(chosen as PanelId) ? (chosen as PanelId) : defaultPanel(request);
}

export const countedRows = (rows: KeyValue[]) => rows.filter((row) => row.enabled !== false && (row.key !== "" || row.value !== "")).length;

const countBadge = (count: number): Badge => (count > 0 ? { kind: "count", count } : null);
const dotWhen = (on: boolean): Badge => (on ? { kind: "dot" } : null);
const notBlank = (text: unknown) => typeof text === "string" && text.trim() !== "";

// `authBadge` is worked out by the caller, which knows what is inherited.
export function panelBadge(panel: PanelId, request: RequestDocument, authBadge: Badge): Badge {
  switch (panel) {
    case "params":
      return countBadge(countedRows(request.params));
    case "headers":
      return countBadge(countedRows(request.headers));
    case "body":
      return dotWhen(request.body.mode !== "none");
    case "scripts":
      return dotWhen(notBlank(request.scripts.prerequest) || notBlank(request.scripts.test));
    case "docs":
      return dotWhen(notBlank(request.description));
    case "message":
      return countBadge(Array.isArray(request.messages) ? request.messages.length : 0);
    case "auth":
      return authBadge;
    default:
      return null;
  }
}
