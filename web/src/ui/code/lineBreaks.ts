// A text whose line breaks are all CR LF is edited with line feeds and handed back with CR LF.
export function usesCrlf(text: string): boolean {
  const breaks = text.match(/\r\n|\r|\n/g);
  return breaks !== null && breaks.every((lineBreak) => lineBreak === "\r\n");
}

export const toEditorText = (text: string) => text.replace(/\r\n?/g, "\n");

export const fromEditorText = (text: string, crlf: boolean) => (crlf ? text.replace(/\n/g, "\r\n") : text);

// One-line fields: every line break becomes a space.
export const oneLine = (text: string) => text.replace(/\r\n|\r|\n/g, " ");
