// A URL's query parameters and path variables as the editor keeps them beside
// the typed URL. Nothing here decodes or encodes.
import type { KeyValue } from "../core/contract";

export interface UrlPieces {
  base: string;
  query: string | null;
  fragment: string | null;
}

export function splitUrl(url: string): UrlPieces {
  const question = url.indexOf("?");
  const hash = url.indexOf("#");
  if (question < 0 || (hash >= 0 && hash < question)) {
    return hash < 0 ? { base: url, query: null, fragment: null } : { base: url.slice(0, hash), query: null, fragment: url.slice(hash + 1) };
  }
  const end = url.indexOf("#", question);
  if (end < 0) return { base: url.slice(0, question), query: url.slice(question + 1), fragment: null };
  return { base: url.slice(0, question), query: url.slice(question + 1, end), fragment: url.slice(end + 1) };
}

export function joinUrl({ base, query, fragment }: UrlPieces): string {
  return base + (query !== null ? `?${query}` : "") + (fragment !== null ? `#${fragment}` : "");
}

export function paramsFromUrl(url: string): KeyValue[] {
  const { query } = splitUrl(url);
  if (!query) return [];
  return query
    .split("&")
    .filter((piece) => piece !== "")
    .map((piece) => {
      const equals = piece.indexOf("=");
      return equals < 0 ? { key: piece, value: "", enabled: true } : { key: piece.slice(0, equals), value: piece.slice(equals + 1), enabled: true };
    });
}

const isEnabled = (row: KeyValue) => row.enabled !== false;

// The list rebuilt from an edited URL: descriptions follow their keys, disabled rows stay where they were.
export function mergeParams(url: string, params: KeyValue[]): KeyValue[] {
  const enabled = params.filter(isEnabled);
  const rows = paramsFromUrl(url).map((row, index) => {
    const same = enabled[index]?.key === row.key ? enabled[index] : enabled.find((old) => old.key === row.key);
    return same?.description !== undefined ? { ...row, description: same.description } : row;
  });
  params.forEach((row, index) => {
    if (!isEnabled(row)) rows.splice(Math.min(index, rows.length), 0, row);
  });
  return rows;
}

export function queryText(params: KeyValue[]): string {
  return params
    .filter((row) => isEnabled(row) && (row.key !== "" || row.value !== ""))
    .map((row) => (row.value === "" ? row.key : `${row.key}=${row.value}`))
    .join("&");
}

export function setQuery(url: string, params: KeyValue[]): string {
  const text = queryText(params);
  return joinUrl({ ...splitUrl(url), query: text === "" ? null : text });
}

// A path variable is ":name" (letters, digits, "_" and "-") at a segment's start or
// after a character no name holds: "/calls/:sid.json" and "/compare/:base...:head"
// hold two, "/time/12:30" and "/items/:id:cancel" one and none past the first.
const pathVariable = /(^|[^A-Za-z0-9_-]):([A-Za-z0-9_-]+)/g;

function segmentPieces(segment: string): Array<{ text: string; name?: string }> {
  const pieces: Array<{ text: string; name?: string }> = [];
  let at = 0;
  for (const match of segment.matchAll(pathVariable)) {
    const start = (match.index ?? 0) + match[1].length;
    if (start > at) pieces.push({ text: segment.slice(at, start) });
    pieces.push({ text: `:${match[2]}`, name: match[2] });
    at = start + match[2].length + 1;
  }
  if (at < segment.length) pieces.push({ text: segment.slice(at) });
  return pieces;
}

// A value put in as one segment: "/", "?" and "#" would end it and a value that is
// "." or ".." would be a dot segment, so they go percent-encoded.
export function encodePathValue(value: string): string {
  if (value === "." || value === "..") return value.replace(/\./g, "%2E");
  return value.replace(/[/?#]/g, (c) => `%${c.charCodeAt(0).toString(16).toUpperCase()}`);
}

function pathOf(url: string): string {
  const { base } = splitUrl(url);
  const scheme = base.indexOf("://");
  const slash = base.indexOf("/", scheme < 0 ? 0 : scheme + 3);
  return slash < 0 ? "" : base.slice(slash);
}

export function pathVariableNames(url: string): string[] {
  const names: string[] = [];
  for (const segment of pathOf(url).split("/")) {
    for (const piece of segmentPieces(segment)) {
      if (piece.name && !names.includes(piece.name)) names.push(piece.name);
    }
  }
  return names;
}

export function syncPathVariables(url: string, list: KeyValue[]): KeyValue[] {
  const names = pathVariableNames(url);
  if (names.length === list.length && names.every((name, index) => list[index].key === name)) return list;
  return names.map((name) => list.find((row) => row.key === name) ?? { key: name, value: "", enabled: true });
}

// Each path variable whose name gets a value takes that value, encoded as part of its segment.
export function fillPathVariables(url: string, valueOf: (name: string) => string | null | undefined): string {
  const pieces = splitUrl(url);
  const path = pathOf(url);
  if (path === "") return url;
  const head = pieces.base.slice(0, pieces.base.length - path.length);
  const filled = path
    .split("/")
    .map((segment) =>
      segmentPieces(segment)
        .map((piece) => {
          const value = piece.name ? valueOf(piece.name) : null;
          return piece.name && value ? encodePathValue(value) : piece.text;
        })
        .join(""),
    )
    .join("/");
  return joinUrl({ ...pieces, base: head + filled });
}
