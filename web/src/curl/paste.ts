// A cURL command pasted over a request: the parts the command sets replace the
// request's own, its scripts and description stay.
import type { RequestDocument } from "../requests/document";
import { parseCurl } from "./parse";

export function withPastedCurl(current: RequestDocument, text: string): RequestDocument | null {
  const pasted = parseCurl(text);
  if (!pasted) return null;
  const { method, url, params, pathVariables, headers, body, auth, settings } = pasted;
  return { ...current, method, url, params, pathVariables, headers, body, auth, settings };
}
