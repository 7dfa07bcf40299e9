// The shared Markdown renderer, where the editor's views have always found it.
export { canOpenLink, renderMarkdown } from "../../../ui/markdown";
