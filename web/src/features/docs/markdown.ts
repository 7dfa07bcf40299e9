// The documentation as a Markdown file.
import { t } from "../../i18n";
import { headingLevel, type DocBody, type DocCollection, type DocExample, type DocItem, type DocRequest, type DocRow } from "./model";

// Names, labels and tags in running text: one line, Markdown's signs escaped.
export const escapeText = (text: string) => text.replace(/\s*[\r\n]+\s*/g, " ").replace(/[\\`*_[\]<>#]/g, (sign) => `\\${sign}`);

const longestRun = (text: string, char: string) => Math.max(0, ...(text.match(new RegExp(`${char}+`, "g")) ?? []).map((run) => run.length));

export function inlineCode(text: string): string {
  const flat = text.replace(/\r\n|\r|\n/g, " ");
  const fence = "`".repeat(longestRun(flat, "`") + 1);
  const pad = flat.startsWith("`") || flat.endsWith("`") ? " " : "";
  return `${fence}${pad}${flat}${pad}${fence}`;
}

export function fenced(text: string, info = ""): string {
  const fence = "`".repeat(Math.max(3, longestRun(text, "`") + 1));
  return `${fence}${info}\n${text.replace(/\r?\n$/, "")}\n${fence}`;
}

const label = (name: string, tag?: string) => `**${escapeText(name)}**${tag ? ` · ${escapeText(tag)}` : ""}`;
const cell = (text: string) => text.replace(/\r\n|\r|\n/g, " ").replace(/\|/g, "\\|");

export function table(rows: DocRow[]): string {
  const described = rows.some((row) => row.description !== "");
  const columns = [t("Key"), t("Value"), ...(described ? [t("Description")] : [])];
  const line = (cells: string[]) => `| ${cells.join(" | ")} |`;
  const body = rows.map((row) => {
    const value = `${row.value === "" ? "" : inlineCode(row.value)}${row.file ? ` (${t("File")})` : ""}`;
    return line([cell(inlineCode(row.key)), cell(value), ...(described ? [cell(row.description)] : [])]);
  });
  return [line(columns), line(columns.map(() => "---")), ...body].join("\n");
}

export const languageName = (language: string) => ({ json: "JSON", text: "Text", xml: "XML", html: "HTML", javascript: "JavaScript" })[language] ?? language;

function prettyJson(text: string): string {
  try {
    return JSON.stringify(JSON.parse(text), null, 2);
  } catch {
    return text;
  }
}

function bodyBlocks(body: DocBody): string[] {
  switch (body.kind) {
    case "raw":
      return [label(t("Body"), languageName(body.language)), fenced(body.text, body.language === "text" ? "" : body.language)];
    case "graphql":
      return [label(t("Body"), "GraphQL"), fenced(body.query, "graphql"), ...(body.variables.trim() === "" ? [] : [label(t("Variables")), fenced(body.variables, "json")])];
    case "fields":
      return [label(t("Body"), body.mode === "formdata" ? t("Form data") : t("URL-encoded")), table(body.fields)];
    case "file":
      return [`${label(t("Body"), t("Binary file"))}: ${inlineCode(body.name)}`];
  }
}

function exampleBlocks(example: DocExample): string[] {
  const head = [label(t("Example response")), [example.code ? String(example.code) : "", example.status].filter(Boolean).join(" "), escapeText(example.name)].filter(Boolean).join(" · ");
  const blocks = [head];
  if (example.request) blocks.push(inlineCode(example.request));
  if (example.headers.length > 0) blocks.push(fenced(example.headers.map((row) => `${row.key}: ${row.value}`).join("\n"), "http"));
  if (example.body !== "") blocks.push(fenced(example.language === "json" ? prettyJson(example.body) : example.body, example.language === "text" ? "" : example.language));
  return blocks;
}

function requestBlocks(request: DocRequest, depth: number): string[] {
  const blocks = [`${"#".repeat(headingLevel(depth))} ${request.method} ${escapeText(request.name)}`];
  if (request.url) blocks.push(inlineCode(request.url));
  if (request.description.trim()) blocks.push(request.description);
  if (request.auth) blocks.push(`${label(t("Auth"))}: ${escapeText(request.auth.label)}${request.auth.from ? ` · ${escapeText(request.auth.from)}` : ""}`);
  const tables: [string, DocRow[]][] = [
    [t("Path variables"), request.pathVariables],
    [t("Query parameters"), request.params],
    [t("Headers"), request.headers],
  ];
  for (const [name, rows] of tables) if (rows.length > 0) blocks.push(label(name), table(rows));
  if (request.body) blocks.push(...bodyBlocks(request.body));
  if (request.messages.length > 0) {
    blocks.push(label(t("Saved messages")));
    for (const message of request.messages) blocks.push(`${escapeText(message.name || t("Message"))} · ${escapeText(message.format)}`, fenced(message.body, message.format === "json" ? "json" : ""));
  }
  if (request.code) blocks.push(label(t("Example request"), request.code.language), fenced(request.code.text, request.code.syntax));
  for (const example of request.examples) blocks.push(...exampleBlocks(example));
  return blocks;
}

function itemBlocks(item: DocItem, depth: number): string[] {
  if (item.kind === "request") return requestBlocks(item, depth);
  const blocks = [`${"#".repeat(headingLevel(depth))} ${escapeText(item.name)}`];
  if (item.description.trim()) blocks.push(item.description);
  return [...blocks, ...item.items.flatMap((child) => itemBlocks(child, depth + 1))];
}

export function documentMarkdown(document: DocCollection): string {
  const count = t("{count} request|{count} requests", { count: document.requests });
  const blocks = [`# ${escapeText(document.name)}`, `${count}${document.auth ? ` · ${t("Auth")}: ${escapeText(document.auth.label)}` : ""}`];
  if (document.description.trim()) blocks.push(document.description);
  if (document.items.length === 0) blocks.push(t("There are no requests in this collection yet."));
  blocks.push(...document.items.flatMap((item) => itemBlocks(item, 0)));
  return `${blocks.join("\n\n")}\n`;
}
