// The saved documentation: a complete HTML document around the page.
import pageStyles from "./docs-page.css?inline";
import { escapeHtml } from "./html";

export function savedHtml(name: string, page: string, language: string): string {
  return [
    "<!doctype html>",
    `<html lang="${escapeHtml(language)}">`,
    "<head>",
    '<meta charset="utf-8">',
    '<meta name="viewport" content="width=device-width, initial-scale=1">',
    '<meta name="generator" content="Larkspire">',
    `<title>${escapeHtml(name)}</title>`,
    `<style>${pageStyles}</style>`,
    "</head>",
    "<body>",
    `<div class="doc-page">${page}</div>`,
    "</body>",
    "</html>",
    "",
  ].join("\n");
}
