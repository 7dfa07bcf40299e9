// Two request documents part by part: which parts differ, and what to show for each.
// Credentials are compared as they are but shown masked.
import type { KeyValue, RequestData } from "../../core/contract";
import { t } from "../../i18n";
import { isSecretName, isSensitiveHeader } from "../../stores/vault";
import { diffLines, type DiffLine } from "./lines";
import { maskedIf, maskedUrl, maskLine } from "./masking";

export interface TextView {
  kind: "text";
  lines: DiffLine[];
  // Both sides are JSON, compared by content.
  json: boolean;
}
export interface RowsView {
  kind: "rows";
  rows: { key: string; left: string; right: string; differs: boolean }[];
  note?: string;
}
export type SectionView = TextView | RowsView;

export interface Section {
  id: string;
  title: string;
  same: boolean;
  views: SectionView[];
}

type Row = { key: string; value: string; enabled?: boolean; kind?: string; files?: string[] };
type Body = { mode: string; raw?: string; language?: string; urlencoded?: Row[]; formdata?: Row[]; file?: string | null; graphqlQuery?: string; graphqlVariables?: string };
type Mask = (text: string) => string;

const asShown: Mask = (text) => text;

function sortedKeys(value: unknown): unknown {
  if (Array.isArray(value)) return value.map(sortedKeys);
  if (value && typeof value === "object")
    return Object.fromEntries(Object.keys(value).sort().map((key) => [key, sortedKeys((value as Record<string, unknown>)[key])]));
  return value;
}

function asJson(text: string): unknown {
  try {
    return JSON.parse(text);
  } catch {
    return undefined;
  }
}

// JSON with sorted keys and two-space indentation, else the text trimmed.
function normaliseText(text: string): string {
  const parsed = asJson(text);
  return parsed === undefined ? text.trim() : JSON.stringify(sortedKeys(parsed), null, 2);
}

// Lines are matched as written; each is masked only for showing.
function textView(left: string, right: string, mask: Mask = asShown): TextView {
  const json = asJson(left) !== undefined && asJson(right) !== undefined;
  const lines = diffLines(normaliseText(left), normaliseText(right)).map((line) => ({ ...line, text: mask(line.text) }));
  return { kind: "text", lines, json };
}

const same = (a: unknown, b: unknown) => JSON.stringify(a ?? null) === JSON.stringify(b ?? null);

function rowsView(left: Row[], right: Row[], secretKey: (key: string) => boolean, shown: (row: Row) => string = (row) => row.value): RowsView {
  const keys = [...new Set([...left, ...right].map((row) => row.key))];
  const text = (rows: Row[], key: string, masked: boolean) => {
    const values = rows
      .filter((row) => row.key === key)
      .map((row) => {
        const value = masked && row.kind !== "file" ? maskedIf(secretKey(key), shown(row)) : shown(row);
        return row.enabled === false ? `${value} ${t("compare::(off)")}` : value;
      });
    return values.length === 0 ? "—" : values.join(", ");
  };
  return {
    kind: "rows",
    rows: keys.map((key) => ({ key: key === "" ? "—" : key, left: text(left, key, true), right: text(right, key, true), differs: text(left, key, false) !== text(right, key, false) })),
  };
}

const pairRows = (rows: [string, string, string, boolean?][]): RowsView => ({
  kind: "rows",
  rows: rows.map(([key, left, right, differs]) => ({ key, left, right, differs: differs ?? left !== right })),
});

function listSection(id: string, title: string, left: KeyValue[] | undefined, right: KeyValue[] | undefined, secretKey: (key: string) => boolean): Section | null {
  if (!left?.length && !right?.length) return null;
  return { id, title, same: same(left ?? [], right ?? []), views: [rowsView(left ?? [], right ?? [], secretKey)] };
}

const modeLabel = (body: Body) => (body.mode === "raw" ? `raw · ${body.language ?? ""}` : body.mode);

function bodiesSame(a: Body, b: Body): boolean {
  if (a.mode !== b.mode) return false;
  switch (a.mode) {
    case "raw":
      return a.language === b.language && normaliseText(a.raw ?? "") === normaliseText(b.raw ?? "");
    case "urlencoded":
      return same(a.urlencoded ?? [], b.urlencoded ?? []);
    case "formdata":
      return same(a.formdata ?? [], b.formdata ?? []);
    case "file":
      return (a.file ?? "") === (b.file ?? "");
    case "graphql":
      return (a.graphqlQuery ?? "").trim() === (b.graphqlQuery ?? "").trim() && normaliseText(a.graphqlVariables ?? "") === normaliseText(b.graphqlVariables ?? "");
    default:
      return true;
  }
}

function bodySection(left: Body, right: Body): Section | null {
  if (left.mode === "none" && right.mode === "none") return null;
  const views: SectionView[] = [];
  const either = (mode: string) => left.mode === mode || right.mode === mode;
  const ofMode = (body: Body, mode: string) => (body.mode === mode ? body : undefined);
  if (left.mode !== right.mode) views.push(textView(modeLabel(left), modeLabel(right)));
  if (either("raw")) views.push(textView(ofMode(left, "raw")?.raw ?? "", ofMode(right, "raw")?.raw ?? "", maskLine));
  for (const mode of ["urlencoded", "formdata"] as const) {
    if (!either(mode)) continue;
    const fields = (body: Body) => (body.mode === mode ? (body[mode] ?? []) : []);
    views.push(rowsView(fields(left), fields(right), isSecretName, (row) => (row.kind === "file" ? (row.files ?? []).join(", ") : row.value)));
  }
  if (either("file")) views.push(textView(ofMode(left, "file")?.file ?? "", ofMode(right, "file")?.file ?? ""));
  if (either("graphql")) {
    views.push(textView(ofMode(left, "graphql")?.graphqlQuery ?? "", ofMode(right, "graphql")?.graphqlQuery ?? ""));
    views.push(textView(ofMode(left, "graphql")?.graphqlVariables ?? "", ofMode(right, "graphql")?.graphqlVariables ?? "", maskLine));
  }
  return { id: "body", title: t("compare::Body"), same: bodiesSame(left, right), views };
}

// The fields shown of each auth type, as the request document keeps them; the secret ones are masked.
const authFields = (): [type: string, field: string, label: string, secret: boolean][] => [
  ["bearer", "bearerToken", t("compare::Token"), true],
  ["basic", "basicUsername", t("compare::Username"), false],
  ["basic", "basicPassword", t("compare::Password"), true],
  ["apikey", "apikeyKey", t("compare::Key"), false],
  ["apikey", "apikeyValue", t("compare::Value"), true],
];

function authSection(left: RequestData["auth"], right: RequestData["auth"]): Section | null {
  const a = left ?? { type: "inherit" };
  const b = right ?? { type: "inherit" };
  if (a.type === "inherit" && b.type === "inherit") return null;
  // A side of another type has no such field.
  const field = (auth: typeof a, type: string, key: string) => (auth.type === type ? String(auth[key] ?? "") : null);
  const rows: [string, string, string, boolean?][] = [[t("compare::Type"), a.type, b.type]];
  for (const [type, key, label, secret] of authFields()) {
    if (a.type !== type && b.type !== type) continue;
    const [left, right] = [field(a, type, key), field(b, type, key)];
    const shown = (value: string | null) => (value === null ? "—" : maskedIf(secret, value));
    rows.push([label, shown(left), shown(right), left !== right]);
  }
  return { id: "auth", title: t("compare::Auth"), same: same(a, b), views: [pairRows(rows)] };
}

function textSection(id: string, title: string, left: string | undefined, right: string | undefined): Section | null {
  if (!(left ?? "").trim() && !(right ?? "").trim()) return null;
  return { id, title, same: normaliseText(left ?? "") === normaliseText(right ?? ""), views: [textView(left ?? "", right ?? "")] };
}

function settingsSection(left: Record<string, unknown> | undefined, right: Record<string, unknown> | undefined): Section | null {
  const shown = (value: unknown, flip = false) => (typeof value !== "boolean" ? t("compare::App default") : value !== flip ? t("compare::On") : t("compare::Off"));
  const rows: [string, string, string][] = (
    [
      ["followRedirects", t("compare::Follow redirects"), false],
      ["strictSsl", t("compare::Verify TLS certificate"), false],
      ["disableBodyPruning", t("compare::Send body with GET"), false],
      ["disableCookies", t("compare::Cookie jar"), true],
    ] as const
  ).map(([key, label, flip]) => [label, shown(left?.[key], flip), shown(right?.[key], flip)]);
  if (rows.every(([, a, b]) => a === t("compare::App default") && b === t("compare::App default"))) return null;
  return { id: "settings", title: t("compare::Settings"), same: same(left ?? {}, right ?? {}), views: [pairRows(rows)] };
}

function examplesSection(left: number, right: number, differ: boolean): Section | null {
  if (left === 0 && right === 0) return null;
  const view = pairRows([[t("compare::Count"), String(left), String(right)]]);
  if (left === right) view.note = t("As many in both, but their contents differ.");
  return { id: "examples", title: t("Saved response examples"), same: !differ, views: [view] };
}

export function compareSections(left: RequestData, right: RequestData, examplesDiffer: boolean): Section[] {
  const urlSame = left.method === right.method && left.url.trim() === right.url.trim();
  const scripts = (data: RequestData) => data.scripts ?? {};
  const sections: (Section | null)[] = [
    { id: "url", title: t("compare::Method and URL"), same: urlSame, views: [textView(`${left.method} ${left.url}`, `${right.method} ${right.url}`, maskedUrl)] },
    listSection("params", t("compare::Query params"), left.params, right.params, isSecretName),
    listSection("path", t("compare::Path variables"), left.pathVariables as KeyValue[] | undefined, right.pathVariables as KeyValue[] | undefined, isSecretName),
    listSection("headers", t("compare::Headers"), left.headers, right.headers, isSensitiveHeader),
    bodySection((left.body ?? { mode: "none" }) as Body, (right.body ?? { mode: "none" }) as Body),
    authSection(left.auth, right.auth),
    textSection("prerequest", t("compare::Pre-request script"), scripts(left).prerequest, scripts(right).prerequest),
    textSection("test", t("compare::Tests"), scripts(left).test, scripts(right).test),
    settingsSection(left.settings, right.settings),
    textSection("description", t("compare::Description"), left.description, right.description),
    examplesSection(left.examples ?? 0, right.examples ?? 0, examplesDiffer),
  ];
  return sections.filter((section): section is Section => section !== null);
}
