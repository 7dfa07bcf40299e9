// A pm.sendRequest request as the core sends it: nothing inherited, nothing
// resolved, the settings' options with a 30 s limit when none is set.
import type { HttpRequest } from "../core/contract";
import type { ScriptSendRequest } from "../scripts";
import { useSettings } from "../stores/settings";

type Loose = Record<string, unknown>;
type Header = { key: string; value: string };

const text = (value: unknown) => (value === undefined || value === null ? "" : String(value));
const enabledFields = (fields: unknown) => ((Array.isArray(fields) ? fields : []) as Loose[]).filter((field) => !field.disabled);
const hasHeader = (headers: Header[], name: string) => headers.some((header) => header.key.toLowerCase() === name.toLowerCase());

const contentTypes: Record<string, string> = { json: "application/json", xml: "application/xml", html: "text/html", javascript: "application/javascript", text: "text/plain" };

function body(given: Loose | null, headers: Header[]): HttpRequest["body"] {
  const add = (type: string) => !hasHeader(headers, "content-type") && headers.push({ key: "Content-Type", value: type });
  switch (given?.mode) {
    case "raw":
      add(contentTypes[text(given.language)] ?? "text/plain");
      return { kind: "text", text: text(given.raw) };
    case "urlencoded":
      add("application/x-www-form-urlencoded");
      return { kind: "text", text: new URLSearchParams(enabledFields(given.fields).map((field) => [text(field.key), text(field.value)])).toString() };
    case "formdata":
      return { kind: "multipart", parts: enabledFields(given.fields).map((field) => ({ name: text(field.key), value: text(field.value), ...(field.contentType ? { contentType: text(field.contentType) } : {}) })) };
    case "graphql": {
      add("application/json");
      let variables: unknown;
      try {
        variables = typeof given.variables === "string" && given.variables.trim() ? JSON.parse(given.variables) : (given.variables ?? {});
      } catch {
        variables = {};
      }
      return { kind: "text", text: JSON.stringify({ query: text(given.query), variables }) };
    }
    default:
      return { kind: "none" };
  }
}

function authorize(auth: Loose | null, headers: Header[], url: URL | null): void {
  if (auth?.type === "bearer") headers.push({ key: "Authorization", value: `Bearer ${text(auth.token)}` });
  else if (auth?.type === "basic") {
    const pair = new TextEncoder().encode(`${text(auth.username)}:${text(auth.password)}`);
    headers.push({ key: "Authorization", value: `Basic ${btoa(String.fromCharCode(...pair))}` });
  } else if (auth?.type === "apikey" && text(auth.key)) {
    if (auth.in === "query") url?.searchParams.append(text(auth.key), text(auth.value));
    else headers.push({ key: text(auth.key), value: text(auth.value) });
  }
}

export function scriptWireRequest(request: ScriptSendRequest, execId: string): HttpRequest {
  const settings = useSettings.getState();
  const headers: Header[] = request.headers.filter((header) => !header.disabled).map(({ key, value }) => ({ key, value }));
  // An address that does not parse goes as it is: the core reports it.
  const parsed = URL.canParse(request.url) ? new URL(request.url) : null;
  authorize(request.auth, headers, parsed);
  const url = parsed ? parsed.href : request.url;
  return {
    execId,
    method: request.method || "GET",
    url,
    headers,
    body: body(request.body, headers),
    options: {
      followRedirects: settings.followRedirects,
      maxRedirects: 10,
      verifyTls: settings.verifyTls,
      timeoutMs: settings.timeoutMs || 30000,
      httpVersion: settings.httpVersion,
      cookies: settings.cookies,
    },
  };
}
