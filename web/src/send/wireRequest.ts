// The request the core sends, made from a tab's draft: method, address, enabled
// headers, the body's text and the options of the settings.
import type { HttpRequest, KeyValue, RequestData } from "../core/contract";
import { useSettings } from "../stores/settings";
import { resolveText, type Scope } from "./resolve";

function bodyOf(draft: RequestData, scope: Scope): HttpRequest["body"] {
  const body = draft.body;
  if (!body || body.mode === "none") return { kind: "none" };
  if (body.mode === "raw" && typeof body.raw === "string") return { kind: "text", text: resolveText(body.raw, scope) };
  if (body.mode === "file" && typeof body.path === "string") return { kind: "file", path: body.path };
  return { kind: "none" };
}

const enabled = (rows: KeyValue[] | undefined) => (rows ?? []).filter((row) => row.enabled !== false && row.key.trim() !== "");

export function wireRequest(draft: RequestData, execId: string, scope: Scope = () => undefined): HttpRequest {
  const settings = useSettings.getState();
  return {
    execId,
    method: draft.method,
    url: resolveText(draft.url.trim(), scope),
    headers: enabled(draft.headers).map(({ key, value }) => ({ key: resolveText(key, scope), value: resolveText(value, scope) })),
    body: bodyOf(draft, scope),
    options: {
      followRedirects: settings.followRedirects,
      maxRedirects: 10,
      verifyTls: settings.verifyTls,
      timeoutMs: settings.timeoutMs,
      httpVersion: settings.httpVersion,
      cookies: settings.cookies,
    },
  };
}
