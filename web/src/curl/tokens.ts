// A pasted command line split into its words, without running anything: the
// rules of a Unix shell, or those of the Windows command prompt for text that
// carries its caret escapes.

const blank = /[ \t\r\n]/;

// A line ending with "^" is a command prompt continuation; `^"` is its escaped quote.
export const isPromptForm = (text: string): boolean => /\^\r?\n|\^"/.test(text);

export function tokenize(text: string): string[] {
  return isPromptForm(text) ? promptWords(caretsRemoved(text)) : shellWords(text.replace(/\\\r?\n/g, " "));
}

// Reads the text one piece at a time; a word ends at a blank outside quotes.
class Words {
  readonly words: string[] = [];
  private word: string | null = null;

  add(piece: string) {
    this.word = (this.word ?? "") + piece;
  }
  // An empty quoted string still makes a word.
  start() {
    this.word ??= "";
  }
  end() {
    if (this.word !== null) this.words.push(this.word);
    this.word = null;
  }
}

const ansiEscapes: Record<string, string> = { n: "\n", t: "\t", r: "\r", "0": "\0" };

function ansiQuoted(text: string, from: number, words: Words): number {
  let at = from;
  while (at < text.length && text[at] !== "'") {
    if (text[at] !== "\\" || at + 1 >= text.length) {
      words.add(text[at++]);
      continue;
    }
    const next = text[at + 1];
    const hex = next === "x" ? 2 : next === "u" ? 4 : 0;
    const digits = hex ? text.slice(at + 2, at + 2 + hex) : "";
    if (hex && new RegExp(`^[0-9a-fA-F]{${hex}}$`).test(digits)) {
      words.add(String.fromCodePoint(parseInt(digits, 16)));
      at += 2 + hex;
    } else {
      words.add(ansiEscapes[next] ?? next);
      at += 2;
    }
  }
  return at + 1;
}

const doubleQuoteEscapes = new Set(['"', "\\", "$", "`", "\n"]);

function doubleQuoted(text: string, from: number, words: Words): number {
  let at = from;
  while (at < text.length && text[at] !== '"') {
    if (text[at] === "\\" && doubleQuoteEscapes.has(text[at + 1])) {
      words.add(text[at + 1]);
      at += 2;
    } else words.add(text[at++]);
  }
  return at + 1;
}

function shellWords(text: string): string[] {
  const words = new Words();
  let at = 0;
  while (at < text.length) {
    const char = text[at];
    if (blank.test(char)) {
      words.end();
      at++;
    } else if (char === "\\") {
      words.add(text[at + 1] ?? "");
      at += 2;
    } else if (char === "$" && text[at + 1] === "'") {
      words.start();
      at = ansiQuoted(text, at + 2, words);
    } else if (char === "'") {
      words.start();
      const close = text.indexOf("'", at + 1);
      const end = close < 0 ? text.length : close;
      words.add(text.slice(at + 1, end));
      at = end + 1;
    } else if (char === '"') {
      words.start();
      at = doubleQuoted(text, at + 1, words);
    } else {
      words.add(char);
      at++;
    }
  }
  words.end();
  return words.words;
}

// The command prompt's own pass: outside its quotes a caret takes the next
// character as it is, and a caret at a line's end joins the next line on.
function caretsRemoved(text: string): string {
  let out = "";
  let quoted = false;
  for (let at = 0; at < text.length; at++) {
    const char = text[at];
    if (char === '"') quoted = !quoted;
    if (char !== "^" || quoted) {
      out += char;
      continue;
    }
    const lineEnd = /^\r?\n/.exec(text.slice(at + 1));
    if (lineEnd) at += lineEnd[0].length;
    if (at + 1 < text.length) out += text[++at];
  }
  return out;
}

// The program's own split of its command line: quotes group, a backslash
// escapes a quote, and backslashes before a quote pair up.
function promptWords(text: string): string[] {
  const words = new Words();
  let quoted = false;
  let at = 0;
  while (at < text.length) {
    const char = text[at];
    if (char === "\\") {
      let count = 0;
      while (text[at + count] === "\\") count++;
      at += count;
      if (text[at] !== '"') {
        words.add("\\".repeat(count));
        continue;
      }
      // Pairs of backslashes before a quote give one each; an odd one escapes the quote.
      words.add("\\".repeat(Math.floor(count / 2)));
      if (count % 2 === 1) {
        words.add('"');
        at++;
      }
    } else if (char === '"') {
      words.start();
      if (quoted && text[at + 1] === '"') {
        words.add('"');
        at += 2;
        continue;
      }
      quoted = !quoted;
      at++;
    } else if (blank.test(char) && !quoted) {
      words.end();
      at++;
    } else {
      words.add(char);
      at++;
    }
  }
  words.end();
  return words.words;
}
