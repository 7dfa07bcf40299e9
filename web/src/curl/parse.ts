// A pasted cURL command as a request document, read as curl reads it, with a
// warning for each part the request cannot carry. Nothing is run and no file is
// read: a body or form field taken from a file keeps its path.
import type { KeyValue } from "../core/contract";
import { t } from "../i18n";
import { defaultAuth, defaultRequest, type Auth, type Body, type FormField, type RequestDocument } from "../requests/document";
import { paramsFromUrl } from "../requests/urlParts";
import { dataPiece, encodedPiece, isFilePiece, type DataPiece } from "./data";
import { bodyOf, pathVariables } from "./document";
import { formFieldOf } from "./forms";
import { readOptions, type CurlOption, type CurlWords } from "./options";
import { tokenize } from "./tokens";

export const isCurlCommand = (text: string): boolean => /^\s*curl(\.exe)?[ \t\r\n]/i.test(text);

export interface PastedCurl {
  request: RequestDocument;
  // What curl would do that the request does not, in the page's language.
  warnings: string[];
}

interface Gathered {
  method: string | null;
  headers: KeyValue[];
  removed: Set<string>;
  pieces: DataPiece[];
  json: boolean;
  query: string[];
  form: FormField[];
  upload: string | null;
  auth: Auth | null;
  get: boolean;
  head: boolean;
  follow: boolean;
  insecure: boolean;
  cookies: string[];
  warnings: string[];
}

// Options that only change what curl does with the answer on this computer.
const localOnly = new Set(
  "silent show-error verbose output remote-name remote-name-all remote-header-name write-out include progress-bar no-progress-meter fail fail-with-body fail-early dump-header trace trace-ascii trace-time stderr create-dirs output-dir no-buffer styled-output globoff no-clobber remote-time compressed basic".split(" "),
);

// Headers the application sends of its own, which it cannot leave out.
const ownHeaders = new Set(["accept", "user-agent", "host"]);

const header = (key: string, value: string): KeyValue => ({ key, value, enabled: true });
const sameName = (a: string, b: string) => a.toLowerCase() === b.toLowerCase();

// "Name: value" sets, "Name:" takes out what curl would send, "Name;" sends it empty.
function addHeader(found: Gathered, text: string) {
  if (text.startsWith("@")) return found.warnings.push(t("The headers in the file {path} are not read.", { path: text.slice(1) }));
  const empty = /^([^:;]+);\s*$/.exec(text);
  const colon = text.indexOf(":");
  const name = (empty ? empty[1] : colon > 0 ? text.slice(0, colon) : "").trim();
  if (name === "") return;
  found.headers = found.headers.filter((entry) => !sameName(entry.key, name));
  const value = empty ? "" : text.slice(colon + 1).trim();
  if (!empty && value === "") found.removed.add(name.toLowerCase());
  else found.headers.push(header(name, value));
}

const setHeader = (found: Gathered, name: string, value: string) => {
  found.headers = found.headers.filter((entry) => !sameName(entry.key, name));
  found.headers.push(header(name, value));
};

function userAuth(value: string): Auth {
  const colon = value.indexOf(":");
  const [name, password] = colon < 0 ? [value, ""] : [value.slice(0, colon), value.slice(colon + 1)];
  return { ...defaultAuth("basic"), basicUsername: name, basicPassword: password };
}

function leftOut(found: Gathered, { name, value, written }: CurlOption) {
  if (name === "proxy") found.warnings.push(t("The proxy {proxy} is not taken over: the request goes out through the application’s own proxy settings.", { proxy: value }));
  else found.warnings.push(t("“{option}” is not taken over from the command, so the request is sent without it.", { option: written }));
}

function take(found: Gathered, option: CurlOption) {
  const { name, value } = option;
  switch (name) {
    case "request":
      return (found.method = value.toUpperCase());
    case "header":
      return addHeader(found, value);
    case "data":
    case "data-ascii":
    case "data-binary":
    case "data-raw":
    case "data-urlencode":
      return found.pieces.push(dataPiece(name, value));
    case "json":
      found.json = true;
      return found.pieces.push(dataPiece(name, value));
    case "url-query":
      return found.query.push(value);
    case "form":
    case "form-string": {
      const { field, warnings } = formFieldOf(value, name === "form-string");
      found.warnings.push(...warnings);
      return field && found.form.push(field);
    }
    case "upload-file":
      return (found.upload = value);
    case "user":
      return (found.auth = userAuth(value));
    case "oauth2-bearer":
      return (found.auth = { ...defaultAuth("bearer"), bearerToken: value });
    case "user-agent":
      return setHeader(found, "User-Agent", value);
    case "referer":
      return setHeader(found, "Referer", value.replace(/;auto$/, ""));
    case "range":
      return setHeader(found, "Range", `bytes=${value}`);
    case "cookie":
      if (value.includes("=")) return found.cookies.push(value);
      return found.warnings.push(t("The cookie file {path} is not read.", { path: value }));
    case "get":
      return (found.get = !option.off);
    case "head":
      return (found.head = !option.off);
    case "location":
      return (found.follow = !option.off);
    case "insecure":
      return (found.insecure = !option.off);
    default:
      if (!localOnly.has(name)) leftOut(found, option);
  }
}

function gather(words: CurlWords): Gathered {
  const found: Gathered = { method: null, headers: [], removed: new Set(), pieces: [], json: false, query: [], form: [], upload: null, auth: null, get: false, head: false, follow: false, insecure: false, cookies: [], warnings: [] };
  for (const option of words.options) take(found, option);
  for (const word of words.unknown) found.warnings.push(t("curl has no option “{option}”; it is left out.", { option: word }));
  for (const word of words.missingValue) found.warnings.push(t("“{option}” has no value; it is left out.", { option: word }));
  if (words.urls.length > 1) found.warnings.push(t("Only the first of {count} URLs is taken: {url}.", { count: words.urls.length, url: words.urls[0] }));
  if (words.next) found.warnings.push(t("Only the first request of the command is taken; what follows “--next” is left out."));
  if (found.cookies.length > 0 && !found.headers.some((entry) => sameName(entry.key, "Cookie"))) found.headers.push(header("Cookie", found.cookies.join("; ")));
  return found;
}

const contentTypeOf = (found: Gathered) => found.headers.find((entry) => sameName(entry.key, "content-type"))?.value.toLowerCase() ?? null;

function decoded(text: string): string | null {
  try {
    return decodeURIComponent(text.replace(/\+/g, " "));
  } catch {
    return null;
  }
}

// The text as form pairs when sending them encoded again gives the very same text.
function exactPairs(text: string): KeyValue[] | null {
  const pairs: KeyValue[] = [];
  for (const piece of text.split("&")) {
    const equals = piece.indexOf("=");
    const key = equals > 0 ? decoded(piece.slice(0, equals)) : null;
    const value = key === null ? null : decoded(piece.slice(equals + 1));
    if (key === null || value === null || `${encodeURIComponent(key)}=${encodeURIComponent(value)}` !== piece) return null;
    pairs.push(header(key, value));
  }
  return pairs;
}

const looksLikeJson = (text: string) => /^\s*[[{]/.test(text);

function languageOf(type: string | null, text: string): string {
  if (type?.includes("json") || (!type?.includes("xml") && looksLikeJson(text))) return "json";
  if (type?.includes("xml")) return "xml";
  if (type?.includes("html")) return "html";
  return "text";
}

const formType = "application/x-www-form-urlencoded";

// curl's content type goes along as a header where the body's own would differ.
function withType(found: Gathered, type: string) {
  if (contentTypeOf(found) === null && !found.removed.has("content-type")) found.headers.push(header("Content-Type", type));
}

const notRead = (path: string) => t("The file {path} is not read, so its content is left out of the request.", { path });

function dataBody(found: Gathered): Body {
  const [only] = found.pieces;
  if (found.pieces.length === 1 && isFilePiece(only) && only.kind !== "encoded") {
    if (only.kind === "stripped") found.warnings.push(t("The file {path} is sent as it is; curl would leave out its line breaks.", { path: only.file }));
    withType(found, found.json ? "application/json" : formType);
    return bodyOf({ mode: "file", file: only.file });
  }
  const texts = found.pieces.flatMap((piece) => {
    if (!isFilePiece(piece)) return [piece.text];
    found.warnings.push(notRead(piece.file));
    return [];
  });
  const text = texts.join(found.json ? "" : "&");
  if (found.json) return bodyOf({ mode: "raw", raw: text, language: "json" });
  const type = contentTypeOf(found);
  const pairs = type === null || type.includes(formType) ? exactPairs(text) : null;
  if (pairs) return bodyOf({ mode: "urlencoded", urlencoded: pairs });
  withType(found, formType);
  return bodyOf({ mode: "raw", raw: text, language: languageOf(type, text) });
}

function bodyFrom(found: Gathered): Body {
  if (found.form.length > 0) return bodyOf({ mode: "formdata", formdata: found.form });
  if (found.upload !== null) return bodyOf({ mode: "file", file: found.upload });
  if (found.pieces.length > 0) return dataBody(found);
  return bodyOf({});
}

const appended = (url: string, pieces: string[]) => (pieces.length === 0 ? url : `${url}${url.includes("?") ? "&" : "?"}${pieces.join("&")}`);

// "--url-query" takes the forms of "--data-urlencode"; after "+" the text goes as it is.
function queryPiece(text: string, found: Gathered): string[] {
  if (text.startsWith("+")) return [text.slice(1)];
  const piece = encodedPiece(text);
  if (!isFilePiece(piece)) return [piece.text];
  found.warnings.push(notRead(piece.file));
  return [];
}

function urlOf(given: string, found: Gathered): string {
  let url = appended(given, found.query.flatMap((text) => queryPiece(text, found)));
  // With the get option the data goes into the query as curl joins it.
  if (found.get) {
    const pieces = found.pieces.flatMap((piece) => (isFilePiece(piece) ? (found.warnings.push(notRead(piece.file)), []) : [piece.text]));
    url = appended(url, pieces);
  }
  // An upload to a URL that ends in "/" (or has no path) goes to the file's name there.
  if (found.upload !== null && found.upload !== "-" && /^([^:/?#]+:\/\/)?[^/?#]*(\/[^?#]*\/)?$/.test(url)) {
    url = `${url.endsWith("/") ? url : `${url}/`}${found.upload.split("/").pop() ?? ""}`;
  }
  return url;
}

function methodOf(found: Gathered, body: Body): string {
  if (found.method) return found.method;
  if (found.head) return "HEAD";
  if (found.upload !== null) return "PUT";
  return body.mode !== "none" ? "POST" : "GET";
}

function removalWarnings(found: Gathered, body: Body) {
  for (const name of found.removed) {
    const sentAnyway = ownHeaders.has(name) || (name === "content-type" && body.mode !== "none" && body.mode !== "file");
    if (sentAnyway) found.warnings.push(t("curl would leave out the “{header}” header; the application sends its own.", { header: name }));
  }
}

function settingsOf(found: Gathered, method: string, body: Body): RequestDocument["settings"] {
  const settings: RequestDocument["settings"] = {};
  if (found.follow) settings.followRedirects = true;
  if (found.insecure) settings.strictSsl = false;
  if (["GET", "HEAD"].includes(method) && body.mode !== "none") settings.disableBodyPruning = true;
  return settings;
}

export function readCurl(text: string): PastedCurl | null {
  if (!isCurlCommand(text)) return null;
  const words = readOptions(tokenize(text).slice(1));
  const given = words.urls[0];
  if (given === undefined) return null;
  const found = gather(words);
  if (found.form.length > 0 && (found.pieces.length > 0 || found.upload !== null)) found.warnings.push(t("curl takes either form fields or data, not both: the data is left out."));
  const body = found.get ? bodyOf({}) : bodyFrom(found);
  const url = urlOf(given, found);
  if (found.json) {
    withType(found, "application/json");
    if (!found.headers.some((entry) => sameName(entry.key, "Accept")) && !found.removed.has("accept")) found.headers.push(header("Accept", "application/json"));
  }
  removalWarnings(found, body);
  const method = methodOf(found, body);
  const request = defaultRequest();
  const document: RequestDocument = { ...request, method, url, params: paramsFromUrl(url), pathVariables: pathVariables(url), headers: found.headers, body, auth: found.auth ?? request.auth, settings: settingsOf(found, method, body) };
  return { request: document, warnings: found.warnings };
}

export const parseCurl = (text: string): RequestDocument | null => readCurl(text)?.request ?? null;
