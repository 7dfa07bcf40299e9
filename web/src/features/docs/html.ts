// The documentation as HTML: the tab's page (with its Open and Copy buttons, long
// bodies cut) and the saved stand-alone file (whole, not interactive).
import { formatSize } from "../../i18n";
import { t } from "../../i18n";
import { headingLevel, sectionId, type DocBody, type DocCollection, type DocExample, type DocItem, type DocRequest, type DocRow } from "./model";
import { languageName } from "./markdown";

export interface Markdown {
  render(text: string): string;
  renderInline(text: string): string;
}

export interface HtmlOptions {
  interactive: boolean;
  markdown: Markdown;
}

const shownLimit = 65_536;
const highlightLimit = 200_000;

export const escapeHtml = (text: string) => text.replace(/[&<>"']/g, (char) => ({ "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;", "'": "&#39;" })[char] as string);

// {{name}} references marked inside escaped text.
const withReferences = (text: string) => escapeHtml(text).replace(/\{\{([^{}]+)\}\}/g, '<span class="doc-var">{{$1}}</span>');

export function highlightJson(text: string): string {
  const token = /("(?:[^"\\]|\\.)*")(\s*:)?|\b(true|false|null)\b|(-?\d+(?:\.\d+)?(?:[eE][+-]?\d+)?)/g;
  let out = "";
  let last = 0;
  for (const match of text.matchAll(token)) {
    out += escapeHtml(text.slice(last, match.index));
    const [whole, string, colon, literal, number] = match;
    if (string) out += `<span class="${colon ? "json-key" : "json-string"}">${escapeHtml(string)}</span>${colon ? escapeHtml(colon) : ""}`;
    else if (literal) out += `<span class="json-literal">${literal}</span>`;
    else if (number) out += `<span class="json-number">${number}</span>`;
    last = match.index + whole.length;
  }
  return out + escapeHtml(text.slice(last));
}

function code(text: string, { interactive }: HtmlOptions, json = false): string {
  const cut = interactive && text.length > shownLimit;
  const shown = cut ? text.slice(0, shownLimit) : text;
  const inner = json && shown.length <= highlightLimit ? highlightJson(shown) : escapeHtml(shown);
  const note = cut ? `<p class="doc-cut">${escapeHtml(t("Only the start is shown: the body is {size}.", { size: formatSize(text.length) }))}</p>` : "";
  return `<pre class="doc-code"><code>${inner}</code></pre>${note}`;
}

const labelHtml = (name: string, tag?: string) => `<div class="doc-label">${escapeHtml(name)}${tag ? ` <span class="doc-tag">${escapeHtml(tag)}</span>` : ""}</div>`;

function tableHtml(name: string, rows: DocRow[], options: HtmlOptions): string {
  if (rows.length === 0) return "";
  const described = rows.some((row) => row.description !== "");
  const head = `<tr><th>${escapeHtml(t("Key"))}</th><th>${escapeHtml(t("Value"))}</th>${described ? `<th>${escapeHtml(t("Description"))}</th>` : ""}</tr>`;
  const body = rows
    .map((row) => {
      const value = `<code>${withReferences(row.value)}</code>${row.file ? ` <span class="doc-tag">${escapeHtml(t("File"))}</span>` : ""}`;
      return `<tr><td><code>${escapeHtml(row.key)}</code></td><td>${value}</td>${described ? `<td>${options.markdown.renderInline(row.description)}</td>` : ""}</tr>`;
    })
    .join("");
  return `${labelHtml(name)}<table class="doc-table"><thead>${head}</thead><tbody>${body}</tbody></table>`;
}

function bodyHtml(body: DocBody, options: HtmlOptions): string {
  switch (body.kind) {
    case "raw":
      return labelHtml(t("Body"), languageName(body.language)) + code(body.text, options, body.language === "json");
    case "graphql":
      return labelHtml(t("Body"), "GraphQL") + code(body.query, options) + (body.variables.trim() === "" ? "" : labelHtml(t("Variables")) + code(body.variables, options, true));
    case "fields":
      return tableHtml(t("Body"), body.fields, options).replace(`${escapeHtml(t("Body"))}</div>`, `${escapeHtml(t("Body"))} <span class="doc-tag">${escapeHtml(body.mode === "formdata" ? t("Form data") : t("URL-encoded"))}</span></div>`);
    case "file":
      return labelHtml(t("Body"), t("Binary file")) + `<p><code>${escapeHtml(body.name)}</code></p>`;
  }
}

const statusClass = (code: number) => (code >= 500 ? "s5" : code >= 400 ? "s4" : code >= 300 ? "s3" : code >= 200 ? "s2" : "s1");

function pretty(example: DocExample): string {
  if (example.language !== "json") return example.body;
  try {
    return JSON.stringify(JSON.parse(example.body), null, 2);
  } catch {
    return example.body;
  }
}

function exampleHtml(example: DocExample, options: HtmlOptions): string {
  const head = `<div class="doc-example-head"><span class="doc-status ${statusClass(example.code ?? 0)}">${example.code ?? ""} ${escapeHtml(example.status)}</span> ${escapeHtml(example.name)}</div>`;
  const request = example.request ? `<p><code>${escapeHtml(example.request)}</code></p>` : "";
  const headers =
    example.headers.length > 0
      ? `<details><summary>${escapeHtml(t("Headers"))} · ${example.headers.length}</summary>${code(example.headers.map((row) => `${row.key}: ${row.value}`).join("\n"), options)}</details>`
      : "";
  const body = example.body !== "" ? code(pretty(example), options, example.language === "json") : `<p class="doc-muted">${escapeHtml(t("This example has no body."))}</p>`;
  return `<div class="doc-example">${head}${request}${headers}${body}</div>`;
}

function requestHtml(request: DocRequest, depth: number, options: HtmlOptions): string {
  const level = headingLevel(depth);
  const open = options.interactive ? ` <button type="button" class="doc-open" data-open="${escapeHtml(request.id)}" title="${escapeHtml(t("Open the request"))}">${escapeHtml(t("Open"))}</button>` : "";
  const parts = [`<h${level}><span class="doc-method m-${escapeHtml(request.method.toLowerCase())}">${escapeHtml(request.method)}</span> ${escapeHtml(request.name)}${open}</h${level}>`];
  if (request.url) parts.push(`<p class="doc-url"><code>${withReferences(request.url)}</code></p>`);
  if (request.description.trim()) parts.push(`<div class="doc-description">${options.markdown.render(request.description)}</div>`);
  if (request.auth) parts.push(`<p class="doc-auth">${escapeHtml(t("Auth"))}: ${escapeHtml(request.auth.label)}${request.auth.from ? ` · ${escapeHtml(request.auth.from)}` : ""}</p>`);
  parts.push(tableHtml(t("Path variables"), request.pathVariables, options), tableHtml(t("Query parameters"), request.params, options), tableHtml(t("Headers"), request.headers, options));
  if (request.body) parts.push(bodyHtml(request.body, options));
  if (request.messages.length > 0) {
    parts.push(labelHtml(t("Saved messages")));
    for (const message of request.messages) parts.push(labelHtml(message.name || t("Message"), message.format) + code(message.body, options, message.format === "json"));
  }
  if (request.code) {
    const copy = options.interactive ? `<button type="button" class="doc-copy" data-copy="">${escapeHtml(t("Copy"))}</button>` : "";
    parts.push(`<div class="doc-code-block">${labelHtml(t("Example request"), request.code.language)}${copy}${code(request.code.text, { ...options, interactive: false })}</div>`);
  }
  if (request.examples.length > 0) parts.push(labelHtml(t("Example responses")), ...request.examples.map((example) => exampleHtml(example, options)));
  return `<section class="doc-request" id="${sectionId(request.id)}">${parts.join("")}</section>`;
}

function itemHtml(item: DocItem, depth: number, options: HtmlOptions): string {
  if (item.kind === "request") return requestHtml(item, depth, options);
  const level = headingLevel(depth);
  const description = item.description.trim() ? `<div class="doc-description">${options.markdown.render(item.description)}</div>` : "";
  return `<section class="doc-folder" id="${sectionId(item.id)}"><h${level}>${escapeHtml(item.name)}</h${level}>${description}${item.items.map((child) => itemHtml(child, depth + 1, options)).join("")}</section>`;
}

function contents(items: DocItem[]): string {
  if (items.length === 0) return "";
  const entries = items.map((item) =>
    item.kind === "folder"
      ? `<li><a href="#${sectionId(item.id)}">${escapeHtml(item.name)}</a>${contents(item.items)}</li>`
      : `<li><a href="#${sectionId(item.id)}"><span class="doc-method m-${escapeHtml(item.method.toLowerCase())}">${escapeHtml(item.method)}</span> ${escapeHtml(item.name)}</a></li>`,
  );
  return `<ul>${entries.join("")}</ul>`;
}

export function documentHtml(document: DocCollection, options: HtmlOptions): string {
  const count = escapeHtml(t("{count} request|{count} requests", { count: document.requests }));
  const auth = document.auth ? ` · ${escapeHtml(t("Auth"))}: ${escapeHtml(document.auth.label)}` : "";
  const description = document.description.trim() ? `<div class="doc-description">${options.markdown.render(document.description)}</div>` : "";
  const empty = document.items.length === 0 ? `<p class="doc-muted">${escapeHtml(t("There are no requests in this collection yet."))}</p>` : "";
  const nav = `<nav class="doc-nav"><a href="#doc-top">${escapeHtml(document.name)}</a>${contents(document.items)}</nav>`;
  const head = `<header id="doc-top"><h1>${escapeHtml(document.name)}</h1><p class="doc-muted">${count}${auth}</p>${description}</header>`;
  return `${nav}<main class="doc-main">${head}${empty}${document.items.map((item) => itemHtml(item, 0, options)).join("")}</main>`;
}
