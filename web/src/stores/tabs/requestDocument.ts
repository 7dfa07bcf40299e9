// Request documents as tabs hold them: every draft and saved version passes
// through `normaliseRequest`, so equal documents have equal JSON text.
import type { RequestData } from "../../core/contract";

export function defaultRequestData(): RequestData {
  return {
    method: "GET",
    url: "",
    params: [],
    headers: [],
    body: { mode: "none" },
    auth: { type: "inherit" },
    scripts: { pre: "", test: "" },
    settings: {},
    description: "",
  };
}

export function normaliseRequest(data: unknown): RequestData {
  const source = typeof data === "object" && data !== null && !Array.isArray(data) ? (data as Record<string, unknown>) : {};
  const document = { ...defaultRequestData(), ...source } as RequestData;
  if (typeof document.method !== "string" || document.method === "") document.method = "GET";
  if (typeof document.url !== "string") document.url = "";
  return document;
}
