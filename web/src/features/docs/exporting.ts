// Saving the documentation as an HTML page or a Markdown file through the core.
import { coreApi } from "../../core/current";
import { t, uiLanguage } from "../../i18n";
import { useUi, withErrorToast } from "../../stores/ui";
import { documentHtml, type Markdown } from "./html";
import { documentMarkdown } from "./markdown";
import type { DocCollection } from "./model";
import { savedHtml } from "./page";

export type DocFormat = "html" | "md";

// The collection's name as a file name (as an exported collection's).
export function fileBase(name: string): string {
  const base = name
    .replace(/[\\/:*?"<>|]+/g, " ")
    .replace(/\s+/g, " ")
    .trim();
  return base === "" ? "collection" : base;
}

export function documentText(document: DocCollection, markdown: Markdown, format: DocFormat): string {
  if (format === "md") return documentMarkdown(document);
  return savedHtml(document.name, documentHtml(document, { interactive: false, markdown }), uiLanguage());
}

export async function exportDocument(document: DocCollection, markdown: Markdown, format: DocFormat): Promise<void> {
  const api = coreApi();
  const filters = format === "html" ? [{ name: "HTML", extensions: ["html"] }] : [{ name: "Markdown", extensions: ["md"] }];
  const path = await api.pickSavePath({ title: t("Save the documentation"), defaultPath: `${fileBase(document.name)}.${format}`, filters }).catch(() => null);
  if (!path) return;
  const saved = await withErrorToast("Cannot save: {error}", () => api.saveTextFile(path, documentText(document, markdown, format)).then(() => true));
  if (saved) useUi.getState().toast(t("Documentation saved"), "success");
}
