// Descriptions as Markdown: no raw HTML, bare addresses made links, line breaks
// kept; an image other than a data URL becomes a link to it.
import MarkdownIt from "markdown-it";

const openable = /^(https?:|mailto:)/i;

export const canOpenLink = (href: string) => openable.test(href.trim());

type Renderer = ReturnType<typeof MarkdownIt>;

function createRenderer(): Renderer {
  const markdown = new MarkdownIt({ html: false, linkify: true, breaks: true });
  const defaultValidate = markdown.validateLink.bind(markdown);
  markdown.validateLink = (url) => defaultValidate(url) || /^data:image\//i.test(url);
  markdown.renderer.rules.image = (tokens, index) => {
    const token = tokens[index];
    const src = String(token.attrGet("src") ?? "");
    const alt = markdown.utils.escapeHtml(String(token.content || src));
    if (/^data:image\//i.test(src)) return `<img src="${markdown.utils.escapeHtml(src)}" alt="${alt}">`;
    return `<a class="md-image-link" href="${markdown.utils.escapeHtml(src)}">${alt}</a>`;
  };
  return markdown;
}

let renderer: Renderer | null = null;

export function renderMarkdown(text: string): string {
  renderer ??= createRenderer();
  return renderer.render(text);
}

// One line of Markdown, without the paragraph around it (table cells).
export function renderInlineMarkdown(text: string): string {
  renderer ??= createRenderer();
  return renderer.renderInline(text);
}
