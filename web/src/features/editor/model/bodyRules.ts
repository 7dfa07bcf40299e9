// Which methods leave their body out unless the request allows it.
import type { RequestDocument } from "../../../requests/document";

export const bodylessMethods = ["GET", "HEAD", "COPY", "PURGE", "UNLOCK"];

export const dropsBody = (method: string) => bodylessMethods.includes(method.trim().toUpperCase());

// Picking a body on such a method allows it, unless the setting was ever chosen.
export function withBodyMode(request: RequestDocument, mode: string): RequestDocument {
  const body = { ...request.body, mode };
  const allow = mode !== "none" && dropsBody(request.method) && request.settings.disableBodyPruning === undefined;
  return { ...request, body, settings: allow ? { ...request.settings, disableBodyPruning: true } : request.settings };
}

export const bodyIsDropped = (request: RequestDocument) =>
  request.body.mode !== "none" && dropsBody(request.method) && request.settings.disableBodyPruning !== true;
