// A pasted cURL command as a request document. Nothing is run and no file is
// read: a body or form field taken from a file keeps its path.
import type { KeyValue } from "../core/contract";
import { defaultAuth, defaultRequest, type Body, type FormField, type RequestDocument } from "../requests/document";
import { paramsFromUrl } from "../requests/urlParts";
import { bodyOf, pathVariables } from "./document";
import { readOptions, type CurlOption } from "./options";
import { tokenize } from "./tokens";

export const isCurlCommand = (text: string): boolean => /^\s*curl(\.exe)?[ \t\r\n]/i.test(text);

interface Gathered {
  method: string | null;
  url: string | null;
  headers: KeyValue[];
  data: string[];
  bodyFile: string | null;
  json: boolean;
  encoded: KeyValue[];
  form: FormField[];
  user: { name: string; password: string } | null;
  get: boolean;
  head: boolean;
  follow: boolean;
  insecure: boolean;
}

const header = (key: string, value: string): KeyValue => ({ key, value, enabled: true });

function headerOf(text: string): KeyValue | null {
  const empty = /^([^:;]+);$/.exec(text);
  if (empty) return header(empty[1].trim(), "");
  const colon = text.indexOf(":");
  return colon > 0 ? header(text.slice(0, colon).trim(), text.slice(colon + 1).trim()) : null;
}

const unquoted = (text: string) => (text.length >= 2 && text.startsWith('"') && text.endsWith('"') ? text.slice(1, -1) : text);

function formFieldOf(text: string, kind: "form" | "form-string"): FormField | null {
  const equals = text.indexOf("=");
  if (equals < 0) return null;
  const key = text.slice(0, equals);
  const value = text.slice(equals + 1);
  if (kind === "form-string") return { key, value, kind: "text", files: [], enabled: true };
  if (!value.startsWith("@")) return { key, value: unquoted(value), kind: "text", files: [], enabled: true };
  const typeAt = value.indexOf(";type=");
  const path = unquoted(value.slice(1, typeAt < 0 ? undefined : typeAt));
  const field: FormField = { key, value: "", kind: "file", files: [path], enabled: true };
  if (typeAt >= 0) field.contentType = value.slice(typeAt + ";type=".length);
  return field;
}

function encodedFieldOf(text: string): KeyValue {
  const equals = text.indexOf("=");
  return equals < 0 ? header(text, "") : header(text.slice(0, equals), text.slice(equals + 1));
}

function gather(options: CurlOption[], url: string | null): Gathered {
  const found: Gathered = { method: null, url, headers: [], data: [], bodyFile: null, json: false, encoded: [], form: [], user: null, get: false, head: false, follow: false, insecure: false };
  const addHeader = (entry: KeyValue | null) => entry && found.headers.push(entry);
  for (const { name, value } of options) {
    switch (name) {
      case "request":
        found.method = value.toUpperCase();
        break;
      case "url":
        found.url = value;
        break;
      case "header":
        addHeader(headerOf(value));
        break;
      case "data":
      case "data-ascii":
      case "data-binary":
        if (value.startsWith("@")) found.bodyFile = value.slice(1);
        else found.data.push(value);
        break;
      case "data-raw":
        found.data.push(value);
        break;
      case "json":
        found.data.push(value);
        found.json = true;
        break;
      case "data-urlencode":
        found.encoded.push(encodedFieldOf(value));
        break;
      case "form":
      case "form-string": {
        const field = formFieldOf(value, name);
        if (field) found.form.push(field);
        break;
      }
      case "user": {
        const colon = value.indexOf(":");
        found.user = colon < 0 ? { name: value, password: "" } : { name: value.slice(0, colon), password: value.slice(colon + 1) };
        break;
      }
      case "user-agent":
        addHeader(header("User-Agent", value));
        break;
      case "referer":
        addHeader(header("Referer", value));
        break;
      case "cookie":
        if (value.includes("=")) addHeader(header("Cookie", value));
        break;
      case "get":
        found.get = true;
        break;
      case "head":
        found.head = true;
        break;
      case "location":
        found.follow = true;
        break;
      case "insecure":
        found.insecure = true;
        break;
    }
  }
  return found;
}

const contentTypeOf = (headers: KeyValue[]) => headers.find((entry) => entry.key.toLowerCase() === "content-type")?.value.toLowerCase() ?? null;

function decoded(text: string): string {
  const spaced = text.replace(/\+/g, " ");
  try {
    return decodeURIComponent(spaced);
  } catch {
    return text;
  }
}

const formPairs = /^[^=&\s]+=[^&]*(&[^=&\s]+=[^&]*)*$/;

function pairsOf(text: string): KeyValue[] {
  return text.split("&").map((piece) => {
    const { key, value } = encodedFieldOf(piece);
    return header(key, decoded(value));
  });
}

function dataBody(text: string, found: Gathered): Body {
  const type = contentTypeOf(found.headers);
  const trimmed = text.trim();
  if (found.json || type?.includes("json") || trimmed.startsWith("{") || trimmed.startsWith("["))
    return bodyOf({ mode: "raw", raw: text, language: "json" });
  if ((type === null || type.includes("x-www-form-urlencoded")) && formPairs.test(trimmed))
    return bodyOf({ mode: "urlencoded", urlencoded: pairsOf(trimmed) });
  const language = type?.includes("xml") ? "xml" : type?.includes("html") ? "html" : "text";
  return bodyOf({ mode: "raw", raw: text, language });
}

function bodyFrom(found: Gathered): Body {
  if (found.form.length > 0) return bodyOf({ mode: "formdata", formdata: found.form });
  if (found.encoded.length > 0) {
    // Decoded like the data alone: the pieces go out as written and are encoded again when sent.
    const pieces = found.data.flatMap((text) => pairsOf(text));
    return bodyOf({ mode: "urlencoded", urlencoded: [...found.encoded, ...pieces] });
  }
  if (found.bodyFile !== null) return bodyOf({ mode: "file", file: found.bodyFile });
  if (found.data.length > 0) return dataBody(found.data.join("&"), found);
  return bodyOf({});
}

// With the get option the data goes into the query as written, the fields encoded.
function urlWithData(url: string, found: Gathered): string {
  const pieces = [...found.data, ...found.encoded.map(({ key, value }) => `${key}=${encodeURIComponent(value)}`)];
  if (pieces.length === 0) return url;
  return `${url}${url.includes("?") ? "&" : "?"}${pieces.join("&")}`;
}

function methodOf(found: Gathered, body: Body): string {
  if (found.method) return found.method;
  if (found.head) return "HEAD";
  return body.mode !== "none" && !found.get ? "POST" : "GET";
}

export function parseCurl(text: string): RequestDocument | null {
  if (!isCurlCommand(text)) return null;
  const { options, url } = readOptions(tokenize(text).slice(1));
  const found = gather(options, url);
  if (!found.url) return null;
  const body = found.get ? bodyOf({}) : bodyFrom(found);
  const fullUrl = found.get ? urlWithData(found.url, found) : found.url;
  if (found.json && contentTypeOf(found.headers) === null) found.headers.push(header("Content-Type", "application/json"));
  const method = methodOf(found, body);
  const settings: RequestDocument["settings"] = {};
  if (found.follow) settings.followRedirects = true;
  if (found.insecure) settings.strictSsl = false;
  if (method === "GET" && body.mode !== "none") settings.disableBodyPruning = true;
  const request = defaultRequest();
  const auth = found.user ? { ...defaultAuth("basic"), basicUsername: found.user.name, basicPassword: found.user.password } : request.auth;
  return { ...request, method, url: fullUrl, params: paramsFromUrl(fullUrl), pathVariables: pathVariables(fullUrl), headers: found.headers, body, auth, settings };
}
