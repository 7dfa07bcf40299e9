// The example request of a documented request: built for sending without resolving
// variables, its path variables put into the URL and its auth turned into a header or
// a query parameter; a secret typed in place stands as a placeholder.
import type { KeyValue } from "../../core/contract";
import { effectiveAuth, type AuthLink } from "../../requests/auth";
import { buildRequest } from "../../requests/build";
import type { BuildOptions } from "../../requests/built";
import { defaultAuth, type RequestDocument } from "../../requests/document";
import { fillPathVariables } from "../../requests/urlParts";
import { isSecretName, isSensitiveHeader } from "../../stores/vault/secrets";
import type { CodeGenerator } from "../../ui/feature";
import { VariableScope } from "../../variables/scope";
import { maskedUrl, maskedValue } from "./model";

const onlyReferences = (value: string) => /^(\s*\{\{[^{}]+\}\}\s*)+$/.test(value);
const lastSegment = (path: string) => path.split(/[/\\]/).pop() ?? path;

const options: BuildOptions = { followRedirects: true, verifyTls: true, timeoutMs: 0, httpVersion: "", cookies: false, userAgent: "", jar: [] };

function withAuth(request: RequestDocument, chain: AuthLink[]): RequestDocument {
  const auth = effectiveAuth(request.auth, chain)?.auth;
  const headers = [...request.headers];
  let url = request.url;
  const has = (name: string) => headers.some((row) => row.enabled !== false && row.key.trim().toLowerCase() === name.toLowerCase());
  const addHeader = (key: string, value: string) => !has(key) && headers.push({ key, value, enabled: true });
  const shown = (value: unknown, placeholder: string) => (typeof value === "string" && onlyReferences(value) ? value : placeholder);
  if (auth?.type === "bearer" && auth.bearerToken) addHeader("Authorization", `Bearer ${shown(auth.bearerToken, "<token>")}`);
  else if (auth?.type === "basic") addHeader("Authorization", "Basic <username:password in Base64>");
  else if (auth?.type === "apikey" && typeof auth.apikeyKey === "string" && auth.apikeyKey.trim() !== "") {
    const value = shown(auth.apikeyValue, "<API key>");
    if (auth.apikeyIn === "query") url = `${url}${url.includes("?") ? "&" : "?"}${auth.apikeyKey}=${value}`;
    else addHeader(auth.apikeyKey, value);
  }
  return { ...request, url, headers, auth: defaultAuth("none") };
}

// The request's own rows are masked first; the auth's header then stands as its rules say.
function exampleDocument(request: RequestDocument, chain: AuthLink[]): RequestDocument {
  const mask = (rows: KeyValue[], secretKey: (key: string) => boolean) => rows.map((row) => ({ ...row, value: maskedValue(row.key, row.value ?? "", secretKey) }));
  const url = fillPathVariables(request.url, (name) => request.pathVariables.find((row) => row.key === name && row.value !== "")?.value ?? null);
  const body = {
    ...request.body,
    file: request.body.file ? lastSegment(request.body.file) : request.body.file,
    formdata: request.body.formdata.map((field) => ({ ...field, files: (field.files ?? []).map(lastSegment), value: field.kind === "file" ? field.value : maskedValue(field.key, field.value ?? "", isSecretName) })),
    urlencoded: mask(request.body.urlencoded, isSecretName),
  };
  return withAuth({ ...request, url, headers: mask(request.headers, isSensitiveHeader), params: mask(request.params, isSecretName), body }, chain);
}

// An address that starts with a reference ({{baseUrl}}/x) gets no scheme put before it.
const withoutAddedScheme = (url: string, written: string) => (!/^[a-z][a-z0-9+.-]*:/i.test(written.trim()) && url.startsWith("http://") ? url.slice("http://".length) : url);

export function exampleCode(request: RequestDocument, chain: AuthLink[], generator: CodeGenerator): string {
  const document = exampleDocument(request, chain);
  const built = buildRequest(document, new VariableScope([]), [], options, (text) => text);
  return generator.generate({ ...built, request: { ...built.request, url: maskedUrl(withoutAddedScheme(built.request.url, document.url)) } });
}
