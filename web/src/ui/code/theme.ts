// The editors' colours from the page's theme variables: the gutter, the cursor and the
// selection follow light and dark, and so does the syntax colouring (the colours are
// the --code-* variables of styles.css, readable on both themes' panels).
import { HighlightStyle, syntaxHighlighting } from "@codemirror/language";
import { EditorView } from "@codemirror/view";
import { tags } from "@lezer/highlight";

const themeColours = EditorView.theme({
  ".cm-gutters": { backgroundColor: "var(--panel-2)", color: "var(--muted)", borderColor: "var(--border)" },
  ".cm-activeLineGutter": { backgroundColor: "var(--border)" },
  ".cm-cursor, .cm-dropCursor": { borderLeftColor: "var(--fg)" },
  ".cm-foldPlaceholder": { backgroundColor: "var(--panel-2)", color: "var(--muted)", borderColor: "var(--border)" },
});

const codeColours = HighlightStyle.define([
  { tag: tags.meta, color: "var(--code-meta)" },
  { tag: tags.link, textDecoration: "underline" },
  { tag: tags.heading, textDecoration: "underline", fontWeight: "bold" },
  { tag: tags.emphasis, fontStyle: "italic" },
  { tag: tags.strong, fontWeight: "bold" },
  { tag: tags.strikethrough, textDecoration: "line-through" },
  { tag: tags.keyword, color: "var(--code-keyword)" },
  { tag: [tags.atom, tags.bool, tags.url, tags.contentSeparator, tags.labelName], color: "var(--code-atom)" },
  { tag: [tags.literal, tags.inserted], color: "var(--code-number)" },
  { tag: [tags.string, tags.deleted], color: "var(--code-string)" },
  { tag: [tags.regexp, tags.escape, tags.special(tags.string)], color: "var(--code-regexp)" },
  { tag: tags.definition(tags.variableName), color: "var(--code-definition)" },
  { tag: tags.local(tags.variableName), color: "var(--code-local)" },
  { tag: [tags.typeName, tags.namespace], color: "var(--code-type)" },
  { tag: tags.className, color: "var(--code-type)" },
  { tag: [tags.special(tags.variableName), tags.macroName], color: "var(--code-special)" },
  { tag: tags.definition(tags.propertyName), color: "var(--code-definition)" },
  { tag: tags.comment, color: "var(--code-comment)" },
  { tag: tags.invalid, color: "var(--danger)" },
]);

export const codeTheme = [themeColours, syntaxHighlighting(codeColours)];
