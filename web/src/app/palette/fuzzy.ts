// Fuzzy matching of the palette: a query's words against an item's weighted fields.
export interface WordMatch {
  score: number;
  positions: number[];
}

const separators = new Set([" ", "\t", "/", "-", "_", ".", ":", "?", "=", "&", "{", "}", "(", ")", "[", "]"]);
const isUpper = (char: string) => char !== char.toLowerCase() && char === char.toUpperCase();

export function isWordStart(text: string, index: number): boolean {
  if (index === 0) return true;
  const before = text[index - 1];
  return separators.has(before) || (!isUpper(before) && isUpper(text[index]));
}

function lettersInOrder(word: string, text: string, lower: string): WordMatch | null {
  const positions: number[] = [];
  let score = 0;
  let start = 0;
  for (const letter of word) {
    let plain = -1;
    let wordStart = -1;
    for (let at = start; at < lower.length && wordStart < 0; at++) {
      if (lower[at] !== letter) continue;
      if (plain < 0) plain = at;
      if (isWordStart(text, at)) wordStart = at;
    }
    if (plain < 0) return null;
    const previous = positions.at(-1);
    const follows = (at: number) => previous !== undefined && at === previous + 1;
    const taken = wordStart < 0 || follows(plain) ? plain : wordStart;
    score += 1 + (follows(taken) ? 6 : 0) + (isWordStart(text, taken) ? 8 : 0) - 0.3 * Math.min(10, taken - start);
    positions.push(taken);
    start = taken + 1;
  }
  return { score, positions };
}

export function matchWord(word: string, text: string): WordMatch | null {
  if (word === "") return { score: 0, positions: [] };
  const lower = text.toLowerCase();
  const needle = word.toLowerCase();
  const at = lower.indexOf(needle);
  if (at < 0) return lettersInOrder(needle, text, lower);
  const score = 100 + 4 * needle.length + (isWordStart(text, at) ? 30 : 0) + (at === 0 ? 20 : 0) - 0.2 * at;
  return { score, positions: Array.from({ length: needle.length }, (_, i) => at + i) };
}

export interface Field {
  text: string;
  weight: number;
}

// Each word takes its best field; a word that matches none hides the item. The
// highlighted positions are those of the words that matched the first field.
export function matchQuery(query: string, fields: Field[]): WordMatch | null {
  const words = query.split(/\s+/).filter(Boolean);
  let score = 0;
  const positions: number[] = [];
  for (const word of words) {
    let best: { score: number; field: number; positions: number[] } | null = null;
    fields.forEach((field, index) => {
      const match = matchWord(word, field.text);
      if (match && (!best || match.score * field.weight > best.score)) best = { score: match.score * field.weight, field: index, positions: match.positions };
    });
    if (!best) return null;
    const found: { score: number; field: number; positions: number[] } = best;
    score += found.score;
    if (found.field === 0) positions.push(...found.positions);
  }
  return { score, positions: [...new Set(positions)].sort((a, b) => a - b) };
}
