// A form field of "-F" as curl reads it: name=value, name=@file or name=<file,
// then ";type=", ";filename=", ";headers=" and ";encoder=" after the value; a
// value in double quotes may hold ";" and escapes '"' and "\" with "\".
import type { FormField } from "../requests/document";
import { t } from "../i18n";

export interface ReadField {
  field: FormField | null;
  warnings: string[];
}

// One word up to ";" (or the end), unquoted when it starts with a double quote.
function paramWord(text: string, from: number): { word: string; end: number } {
  if (text[from] !== '"') {
    const end = text.indexOf(";", from);
    return { word: text.slice(from, end < 0 ? text.length : end), end: end < 0 ? text.length : end };
  }
  let word = "";
  let at = from + 1;
  for (; at < text.length && text[at] !== '"'; at++) {
    if (text[at] === "\\" && (text[at + 1] === '"' || text[at + 1] === "\\")) at++;
    word += text[at];
  }
  if (at >= text.length) return { word: text.slice(from), end: text.length };
  const end = text.indexOf(";", at);
  return { word, end: end < 0 ? text.length : end };
}

interface Params {
  type?: string;
  filename?: string;
  other: string[];
}

function paramsOf(text: string, from: number): Params {
  const params: Params = { other: [] };
  let at = from;
  while (at < text.length) {
    at++;
    while (text[at] === " " || text[at] === "\t") at++;
    const equals = text.indexOf("=", at);
    const name = equals < 0 ? "" : text.slice(at, equals).toLowerCase();
    if (name !== "type" && name !== "filename") {
      const end = text.indexOf(";", at);
      params.other.push(text.slice(at, end < 0 ? text.length : end));
      at = end < 0 ? text.length : end;
      continue;
    }
    const { word, end } = paramWord(text, equals + 1);
    params[name] = word;
    at = end;
  }
  return params;
}

const textField = (key: string, value: string): FormField => ({ key, value, kind: "text", files: [], enabled: true });

export function formFieldOf(text: string, literal: boolean): ReadField {
  const equals = text.indexOf("=");
  if (equals < 0) return { field: null, warnings: [t("The form field “{field}” has no “=” and is left out.", { field: text })] };
  const key = text.slice(0, equals);
  const rest = text.slice(equals + 1);
  if (literal) return { field: textField(key, rest), warnings: [] };
  const fromFile = rest[0] === "@" || rest[0] === "<";
  const { word, end } = paramWord(rest, fromFile ? 1 : 0);
  const params = paramsOf(rest, end);
  const warnings = params.other.map((param) => t("The form field “{name}” leaves out “{param}”, as curl does.", { name: key, param }));
  const typed = params.type ? { contentType: params.type } : {};
  if (!fromFile) {
    if (params.filename !== undefined) warnings.push(t("The form field “{name}” is sent without the file name “{filename}”.", { name: key, filename: params.filename }));
    return { field: { ...textField(key, word), ...typed }, warnings };
  }
  if (params.filename !== undefined) warnings.push(t("The file of form field “{name}” is sent under its own name, not as “{filename}”.", { name: key, filename: params.filename }));
  if (rest[0] === "<") warnings.push(t("The form field “{name}” is sent as the file {path} with its name; curl sends the file’s text as a plain value.", { name: key, path: word }));
  return { field: { key, value: "", kind: "file", files: [word], enabled: true, ...typed }, warnings };
}
