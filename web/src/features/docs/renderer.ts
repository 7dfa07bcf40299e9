// The Markdown renderer of the documentation, loaded on first use.
import type { Markdown } from "./html";

let loading: Promise<Markdown> | null = null;

export function loadMarkdown(): Promise<Markdown> {
  loading ??= import("../../ui/markdown").then(({ renderMarkdown, renderInlineMarkdown }) => ({ render: renderMarkdown, renderInline: renderInlineMarkdown }));
  return loading;
}
