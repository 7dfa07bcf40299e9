// The URL, the parameter table and the path variables kept in step.
import type { KeyValue } from "../../../core/contract";
import type { RequestDocument } from "../../../requests/document";
import { mergeParams, setQuery, syncPathVariables } from "../../../requests/urlParts";

export function withUrl(request: RequestDocument, url: string): RequestDocument {
  return { ...request, url, params: mergeParams(url, request.params), pathVariables: syncPathVariables(url, request.pathVariables) };
}

export function withParams(request: RequestDocument, params: KeyValue[]): RequestDocument {
  return { ...request, params, url: setQuery(request.url, params) };
}
