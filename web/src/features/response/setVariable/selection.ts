// A selected piece of a body as the value of a variable.
import { variableSelectionChars } from "../body/limits";

export function cleanSelection(selected: string): string {
  let text = selected.trim();
  if (text.endsWith(",")) text = text.slice(0, -1).trim();
  const pair = /^"(?:[^"\\]|\\.)*"\s*:\s*([\s\S]*)$/.exec(text);
  if (pair) text = pair[1].trim();
  if (text.length >= 2 && text.startsWith('"') && text.endsWith('"')) {
    try {
      const parsed: unknown = JSON.parse(text);
      if (typeof parsed === "string") return parsed;
    } catch {
      // Not a JSON text: kept with its quotes.
    }
  }
  return text;
}

export const offersVariable = (selected: string) => selected.trim() !== "" && selected.length <= variableSelectionChars;

// Masked values show as many dots as the value is long, 6 to 24.
export const maskOf = (value: string) => "•".repeat(Math.min(24, Math.max(6, value.length)));
