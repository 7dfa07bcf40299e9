// The find pattern (plain text or a regular expression) and the replacement text of one match.

export interface FindOptions {
  matchCase: boolean;
  regex: boolean;
}

export type Pattern = { ok: true; regex: RegExp; literal: boolean } | { ok: false; error: string } | null;

const escapeText = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");

export function buildPattern(find: string, options: FindOptions): Pattern {
  if (find === "") return null;
  const source = options.regex ? find : escapeText(find);
  try {
    return { ok: true, regex: new RegExp(source, options.matchCase ? "gu" : "giu"), literal: !options.regex };
  } catch (error) {
    return { ok: false, error: error instanceof Error ? error.message : String(error) };
  }
}

// `$$`, `$&`, `$<name>`, `$n` and `$nn` as a regular expression's replacement reads them.
export function expandReplacement(template: string, match: RegExpExecArray): string {
  const groupCount = match.length - 1;
  const named = match.groups;
  return template.replace(/\$(\$|&|<([^>]*)>|(\d)(\d)?)/g, (whole, _token, name: string | undefined, first: string | undefined, second: string | undefined) => {
    if (whole === "$$") return "$";
    if (whole === "$&") return match[0];
    if (name !== undefined) return named ? (named[name] ?? "") : whole;
    const two = second === undefined ? -1 : Number(first! + second);
    if (two >= 1 && two <= groupCount) return match[two] ?? "";
    const one = Number(first);
    if (one >= 1 && one <= groupCount) return (match[one] ?? "") + (second ?? "");
    return whole;
  });
}

export const replacementOf = (pattern: { literal: boolean }, template: string, match: RegExpExecArray) =>
  pattern.literal ? template : expandReplacement(template, match);
