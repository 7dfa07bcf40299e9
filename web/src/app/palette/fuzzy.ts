// Fuzzy matching of the palette: a query's words against an item's weighted fields.
export interface WordMatch {
  score: number;
  positions: number[];
}

// A text made ready once for many queries: lower case, and where its words start.
export interface PreparedText {
  text: string;
  lower: string;
  starts: Uint8Array;
}

const separators = new Set([" ", "\t", "/", "-", "_", ".", ":", "?", "=", "&", "{", "}", "(", ")", "[", "]"]);
const isUpper = (char: string) => char !== char.toLowerCase() && char === char.toUpperCase();

export function isWordStart(text: string, index: number): boolean {
  if (index === 0) return true;
  const before = text[index - 1];
  return separators.has(before) || (!isUpper(before) && isUpper(text[index]));
}

// Lower-casing can change a text's length (a dotted capital I): such a character is then
// kept as it is, so that positions in the lower-case text are those of the text.
function sameLengthLower(text: string): string {
  const lower = text.toLowerCase();
  if (lower.length === text.length) return lower;
  let kept = "";
  for (let at = 0; at < text.length; at++) {
    const char = text[at].toLowerCase();
    kept += char.length === 1 ? char : text[at];
  }
  return kept;
}

export function prepareText(text: string): PreparedText {
  const starts = new Uint8Array(text.length);
  for (let at = 0; at < text.length; at++) starts[at] = isWordStart(text, at) ? 1 : 0;
  return { text, lower: sameLengthLower(text), starts };
}

function lettersInOrder(word: string, { lower, starts }: PreparedText): WordMatch | null {
  const positions: number[] = [];
  let score = 0;
  let start = 0;
  for (const letter of word) {
    let plain = -1;
    let wordStart = -1;
    for (let at = lower.indexOf(letter, start); at >= 0 && wordStart < 0; at = lower.indexOf(letter, at + 1)) {
      if (plain < 0) plain = at;
      if (starts[at]) wordStart = at;
    }
    if (plain < 0) return null;
    const previous = positions.at(-1);
    const follows = (at: number) => previous !== undefined && at === previous + 1;
    const taken = wordStart < 0 || follows(plain) ? plain : wordStart;
    score += 1 + (follows(taken) ? 6 : 0) + (starts[taken] ? 8 : 0) - 0.3 * Math.min(10, taken - start);
    positions.push(taken);
    start = taken + 1;
  }
  return { score, positions };
}

// `word` in lower case against a prepared text.
function matchPrepared(needle: string, prepared: PreparedText): WordMatch | null {
  if (needle === "") return { score: 0, positions: [] };
  const at = prepared.lower.indexOf(needle);
  if (at < 0) return lettersInOrder(needle, prepared);
  const score = 100 + 4 * needle.length + (prepared.starts[at] ? 30 : 0) + (at === 0 ? 20 : 0) - 0.2 * at;
  return { score, positions: Array.from({ length: needle.length }, (_, i) => at + i) };
}

export function matchWord(word: string, text: string | PreparedText): WordMatch | null {
  return matchPrepared(word.toLowerCase(), typeof text === "string" ? prepareText(text) : text);
}

export interface Field {
  text: string | PreparedText;
  weight: number;
}

export const queryWords = (query: string) =>
  query
    .split(/\s+/)
    .filter(Boolean)
    .map((word) => word.toLowerCase());

// Each word takes its best field; a word that matches none hides the item. The
// highlighted positions are those of the words that matched the first field.
export function matchQuery(query: string | string[], fields: Field[]): WordMatch | null {
  const words = typeof query === "string" ? queryWords(query) : query;
  const prepared = fields.map((field) => (typeof field.text === "string" ? prepareText(field.text) : field.text));
  let score = 0;
  const positions: number[] = [];
  for (const word of words) {
    let best: { score: number; field: number; positions: number[] } | null = null;
    for (let index = 0; index < fields.length; index++) {
      const match = matchPrepared(word, prepared[index]);
      const weighted = match ? match.score * fields[index].weight : 0;
      if (match && (!best || weighted > best.score)) best = { score: weighted, field: index, positions: match.positions };
    }
    if (!best) return null;
    score += best.score;
    if (best.field === 0) positions.push(...best.positions);
  }
  return { score, positions: [...new Set(positions)].sort((a, b) => a - b) };
}
