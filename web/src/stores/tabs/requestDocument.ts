// Request documents as tabs hold them: every draft and saved version passes
// through `normaliseRequest`, so equal documents have equal JSON text.
import type { RequestData } from "../../core/contract";
import { defaultRequest, normaliseRequestDocument } from "../../core/documents";

export function defaultRequestData(): RequestData {
  return defaultRequest();
}

export function normaliseRequest(data: unknown): RequestData {
  return normaliseRequestDocument(data);
}
