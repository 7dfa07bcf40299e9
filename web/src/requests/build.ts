// A request document, its inherited auth and the settings turned into the wire
// request, with the headers the system adds, the warnings and the names left
// unresolved. Building never fails: a problem becomes a warning or an omitted part.
import type { KeyValue } from "../core/contract";
import { t } from "../i18n";
import { variableRefs, type VariableScope } from "../variables";
import { authLabel, effectiveAuth, type AuthLink, type EffectiveAuth } from "./auth";
import { calculatedWhenSent, type AutoHeader, type BuildOptions, type BuiltRequest, type MultipartPart, type OutBody } from "./built";
import { cookiesForUrl } from "../stores/cookies";
import type { RequestDocument } from "./document";
import { stripJsonComments } from "./jsonComments";
import { normalizeUrl } from "./normalizeUrl";
import { fillPathVariables, joinUrl, splitUrl } from "./urlParts";

export type Resolve = (text: string) => string;

const bodylessMethods = new Set(["GET", "HEAD", "COPY", "PURGE", "UNLOCK"]);

const rawContentTypes: Record<string, string> = {
  json: "application/json",
  text: "text/plain",
  javascript: "application/javascript",
  xml: "application/xml",
  html: "text/html",
};

type Header = { key: string; value: string };

const sameName = (a: string, b: string) => a.trim().toLowerCase() === b.trim().toLowerCase();

class Building {
  readonly headers: Header[] = [];
  readonly autoHeaders: AutoHeader[] = [];
  readonly warnings: string[] = [];
  readonly cut = new Set<string>();

  constructor(readonly resolve: Resolve) {}

  has(name: string): boolean {
    return this.headers.some((header) => sameName(header.key, name));
  }

  warn(text: string): void {
    if (!this.warnings.includes(text)) this.warnings.push(text);
  }

  // A header from auth or the body: the user's own header of that name wins.
  addHeader(key: string, value: string, note: string, warnWhenTaken: boolean): void {
    if (this.has(key)) {
      if (warnWhenTaken) this.warn(t("Your “{header}” header is used instead of the one from auth settings.", { header: key }));
      return;
    }
    this.headers.push({ key, value });
    this.autoHeaders.push({ key, value, note });
  }

  showImplicit(key: string, value: string, note: string): void {
    if (!this.has(key)) this.autoHeaders.push({ key, value, note, implicit: true });
  }
}

const encodeComponent = (text: string) => encodeURIComponent(text);

function base64Utf8(text: string): string {
  let binary = "";
  for (const byte of new TextEncoder().encode(text)) binary += String.fromCharCode(byte);
  return btoa(binary);
}

function authNote(found: EffectiveAuth): string {
  if (found.source === "folder") return t("Auth from folder “{name}”", { name: found.name });
  if (found.source === "collection") return t("Auth from collection “{name}”", { name: found.name });
  return t("Auth");
}

function appendQuery(url: string, pair: string): string {
  const pieces = splitUrl(url);
  const query = pieces.query ? `${pieces.query}&${pair}` : pair;
  return joinUrl({ ...pieces, query });
}

function applyAuth(building: Building, found: EffectiveAuth | null, url: string): string {
  if (!found) return url;
  const { auth } = found;
  const note = authNote(found);
  const text = (value: unknown) => building.resolve(typeof value === "string" ? value : "");
  switch (auth.type) {
    case "bearer": {
      const token = text(auth.bearerToken);
      if (token === "") building.warn(t("The bearer token is empty, so no Authorization header is sent."));
      else building.addHeader("Authorization", `Bearer ${token}`, note, true);
      return url;
    }
    case "basic":
      building.addHeader("Authorization", `Basic ${base64Utf8(`${text(auth.basicUsername)}:${text(auth.basicPassword)}`)}`, note, true);
      return url;
    case "apikey": {
      const name = text(auth.apikeyKey).trim();
      const value = text(auth.apikeyValue);
      if (name === "") {
        building.warn(t("The API key name is empty, so the key is not sent."));
        return url;
      }
      if (auth.apikeyIn === "query") return appendQuery(url, `${encodeComponent(name)}=${encodeComponent(value)}`);
      building.addHeader(name, value, note, true);
      return url;
    }
    case "none":
    case "inherit":
      return url;
    default:
      building.warn(t("{auth} auth is not supported yet: the request is sent without it.", { auth: authLabel(auth) }));
      return url;
  }
}

const enabledRows = <T extends { enabled?: boolean; key: string }>(rows: T[]) => rows.filter((row) => row.enabled !== false && row.key !== "");

function formBody(building: Building, request: RequestDocument): OutBody {
  const parts = enabledRows(request.body.formdata).flatMap((field): MultipartPart[] => {
    const name = building.resolve(field.key);
    const contentType = field.contentType ? { contentType: building.resolve(field.contentType) } : {};
    if (field.kind !== "file") return [{ name, value: building.resolve(field.value ?? ""), ...contentType }];
    const files = field.files ?? [];
    if (files.length === 0) building.warn(t("Form field “{name}” has no file selected.", { name }));
    return files.map((filePath) => ({ name, filePath, ...contentType }));
  });
  const userType = building.headers.findIndex((header) => sameName(header.key, "Content-Type"));
  const typeValue = userType >= 0 ? building.headers[userType].value : "";
  if (userType >= 0 && /^multipart\/form-data/i.test(typeValue.trim()) && !/boundary=/i.test(typeValue)) {
    building.headers.splice(userType, 1);
    building.warn(t("Your Content-Type header had no boundary, so the one from the form is used."));
  }
  building.showImplicit("Content-Type", `multipart/form-data; boundary=${calculatedWhenSent}`, t("Body"));
  return { kind: "multipart", parts };
}

function graphqlBody(building: Building, request: RequestDocument): string {
  const query = building.resolve(request.body.graphqlQuery ?? "");
  const variablesText = building.resolve(request.body.graphqlVariables ?? "").trim();
  let variables: unknown = {};
  if (variablesText !== "") {
    try {
      variables = JSON.parse(variablesText);
    } catch {
      building.warn(t("GraphQL variables are not valid JSON and were not sent."));
    }
  }
  return JSON.stringify({ query, variables });
}

// The body and the content type it asks for.
function buildBody(building: Building, request: RequestDocument, method: string): { body: OutBody; contentType: string | null } {
  const mode = request.body.mode;
  if (mode === "none") return { body: { kind: "none" }, contentType: null };
  if (bodylessMethods.has(method) && request.settings.disableBodyPruning !== true) {
    building.warn(t("The body is not sent with {method}. Turn on “Send body with {method}” to send it.", { method }));
    return { body: { kind: "none" }, contentType: null };
  }
  switch (mode) {
    case "raw": {
      const language = request.body.language;
      const raw = language === "json" ? stripJsonComments(request.body.raw ?? "") : (request.body.raw ?? "");
      return { body: { kind: "text", text: building.resolve(raw) }, contentType: rawContentTypes[language] ?? "text/plain" };
    }
    case "urlencoded": {
      const text = enabledRows(request.body.urlencoded)
        .map((row) => `${encodeComponent(building.resolve(row.key))}=${encodeComponent(building.resolve(row.value ?? ""))}`)
        .join("&");
      return { body: { kind: "text", text }, contentType: "application/x-www-form-urlencoded" };
    }
    case "formdata":
      return { body: formBody(building, request), contentType: null };
    case "file":
      if (!request.body.file) {
        building.warn(t("No file is selected for the body."));
        return { body: { kind: "none" }, contentType: null };
      }
      return { body: { kind: "file", path: request.body.file }, contentType: null };
    case "graphql":
      return { body: { kind: "text", text: graphqlBody(building, request) }, contentType: "application/json" };
    default:
      return { body: { kind: "none" }, contentType: null };
  }
}

function hostOf(url: string): string {
  const scheme = url.indexOf("://");
  const rest = scheme < 0 ? url : url.slice(scheme + 3);
  return rest.split(/[/?#]/)[0];
}

function usesCookies(request: RequestDocument, options: BuildOptions): boolean {
  const disable = request.settings.disableCookies;
  return disable === true || disable === false ? !disable : options.cookies;
}

function showCookies(building: Building, userHeaders: Header[], url: string, options: BuildOptions): void {
  if (options.jar.length === 0) return;
  const userCookies = userHeaders.filter((header) => sameName(header.key, "Cookie"));
  const taken = new Set(userCookies.flatMap((header) => header.value.split(";").map((pair) => pair.split("=")[0].trim())));
  const pairs = cookiesForUrl(options.jar, url)
    .filter((cookie) => !taken.has(cookie.name))
    .map((cookie) => `${cookie.name}=${cookie.value}`);
  if (pairs.length === 0) return;
  const note = userCookies.length > 0 ? t("Cookie jar, joined with your Cookie header") : t("Cookie jar");
  building.autoHeaders.push({ key: "Cookie", value: pairs.join("; "), note, implicit: true });
}

function buildUrl(request: RequestDocument, resolve: Resolve): string {
  const values = new Map(request.pathVariables.map((row) => [row.key, row.value]));
  const filled = fillPathVariables(request.url.trim(), (name) => {
    const value = values.get(name);
    return value ? resolve(value) : null;
  });
  const url = resolve(filled).trim();
  return url !== "" && !/^[A-Za-z][A-Za-z0-9+.-]*:\/\//.test(url) ? `http://${url}` : url;
}

function resolverOf(scope: VariableScope, resolve: Resolve | undefined, cut: Set<string>): Resolve {
  if (resolve) return resolve;
  return (text) => {
    const result = scope.resolveReporting(text);
    result.cut.forEach((name) => cut.add(name));
    return result.text;
  };
}

export function buildRequest(request: RequestDocument, scope: VariableScope, authChain: AuthLink[], options: BuildOptions, resolve?: Resolve): BuiltRequest {
  const cut = new Set<string>();
  const building = new Building(resolverOf(scope, resolve, cut));
  const method = request.method.trim().toUpperCase() || "GET";
  let url = buildUrl(request, building.resolve);
  const userHeaders = enabledRows(request.headers.filter((row: KeyValue) => row.key.trim() !== "")).map((row) => ({
    key: building.resolve(row.key).trim(),
    value: building.resolve(row.value ?? ""),
  }));
  building.headers.push(...userHeaders);
  url = applyAuth(building, effectiveAuth(request.auth, authChain), url);
  const { body, contentType } = buildBody(building, request, method);
  if (contentType) building.addHeader("Content-Type", contentType, t("Body"), false);
  if (usesCookies(request, options)) showCookies(building, userHeaders, url, options);
  building.showImplicit("Host", hostOf(url), t("From URL"));
  building.showImplicit("User-Agent", options.userAgent, "Larkspire");
  building.showImplicit("Accept", "*/*", t("Default"));
  // What libcurl sends with its gzip, brotli and zstd decoders.
  building.showImplicit("Accept-Encoding", "deflate, gzip, br, zstd", t("Default"));
  if (body.kind === "text" || body.kind === "file") building.showImplicit("Content-Length", calculatedWhenSent, t("Body"));
  const unresolvedTexts = [url, ...building.headers.flatMap((header) => [header.key, header.value]), body.kind === "text" ? body.text : ""];
  const unresolved = [...new Set(unresolvedTexts.flatMap((text) => variableRefs(text)))];
  for (const name of cut) building.warn(t("{reference} grows too long when resolved, so part of it is left as typed.", { reference: `{{${name}}}` }));
  return {
    request: {
      method,
      url: normalizeUrl(url),
      headers: building.headers,
      body,
      options: {
        followRedirects: typeof request.settings.followRedirects === "boolean" ? request.settings.followRedirects : options.followRedirects,
        maxRedirects: 10,
        verifyTls: typeof request.settings.strictSsl === "boolean" ? request.settings.strictSsl : options.verifyTls,
        timeoutMs: options.timeoutMs,
        httpVersion: options.httpVersion,
        cookies: usesCookies(request, options),
      },
    },
    autoHeaders: building.autoHeaders,
    unresolved,
    warnings: building.warnings,
  };
}
