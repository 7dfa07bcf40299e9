// A cURL command pasted over a request: the parts the command sets replace the
// request's own, its scripts and description stay; the warnings say what of the
// command the request does not carry.
import type { RequestDocument } from "../requests/document";
import { readCurl } from "./parse";

export function withPastedCurl(current: RequestDocument, text: string): { request: RequestDocument; warnings: string[] } | null {
  const pasted = readCurl(text);
  if (!pasted) return null;
  const { method, url, params, pathVariables, headers, body, auth, settings } = pasted.request;
  return { request: { ...current, method, url, params, pathVariables, headers, body, auth, settings }, warnings: pasted.warnings };
}
