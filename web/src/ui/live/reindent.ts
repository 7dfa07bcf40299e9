// A message or event's data as shown opened: re-indented when it is JSON.
import { parseJson } from "../../json/parse";
import { prettyJson } from "../../json/print";

export function reindented(text: string): string {
  try {
    return prettyJson(parseJson(text));
  } catch {
    return text;
  }
}

// The first line, with " …" when more follow.
export function firstLine(text: string): string {
  const feed = text.search(/\r?\n/);
  return feed < 0 ? text : `${text.slice(0, feed)} …`;
}
