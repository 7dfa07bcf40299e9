// The line of a hit shown in the list: text before, the match, its replacement, text after.
import type { Hit } from "./hits";

const mark = (text: string) => text.replace(/\r?\n/g, "⏎");

export function hitPreview(hit: Hit): { before: string; match: string; replacement: string; after: string } {
  const text = hit.field.text;
  const lineStart = text.lastIndexOf("\n", hit.start - 1) + 1;
  const lineEnd = text.indexOf("\n", hit.end);
  let before = text.slice(lineStart, hit.start).replace(/^\s+/, "");
  if (before.length > 40) before = `…${before.slice(-40)}`;
  let after = text.slice(hit.end, lineEnd < 0 ? text.length : lineEnd);
  if (after.length > 40) after = `${after.slice(0, 40)}…`;
  return { before, match: mark(text.slice(hit.start, hit.end)), replacement: mark(hit.replacement), after };
}
