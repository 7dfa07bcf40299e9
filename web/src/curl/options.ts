// The words after "curl" as curl reads them: options with their values by
// curl's own table, short clusters split, the other words URLs.
import { longOption, shortOption, type KnownOption } from "./table";

export interface CurlOption {
  // curl's long name without its hyphens ("request", "header"...).
  name: string;
  value: string;
  // The word as written, for messages.
  written: string;
  off: boolean;
}

export interface CurlWords {
  options: CurlOption[];
  urls: string[];
  // Words that look like options curl does not have, and options left without their value.
  unknown: string[];
  missingValue: string[];
  // "--next" starts a second request, which is not read.
  next: boolean;
}

class Reader {
  readonly found: CurlWords = { options: [], urls: [], unknown: [], missingValue: [], next: false };
  private at = 0;

  constructor(private readonly words: string[]) {}

  read(): CurlWords {
    for (; this.at < this.words.length; this.at++) this.word(this.words[this.at]);
    return this.found;
  }

  private next(): string | null {
    return this.at + 1 < this.words.length ? this.words[++this.at] : null;
  }

  private add(option: KnownOption, written: string, attached: string | null) {
    if (option.name === "next") {
      this.found.next = true;
      this.at = this.words.length;
      return;
    }
    if (!option.takesValue) {
      this.found.options.push({ name: option.name, value: "", written, off: option.off });
      return;
    }
    const value = attached ?? this.next();
    if (value === null) this.found.missingValue.push(written);
    else if (option.name === "url") this.found.urls.push(value);
    else this.found.options.push({ name: option.name, value, written, off: false });
  }

  private word(word: string) {
    if (word.startsWith("--") && word.length > 2) {
      const option = longOption(word.slice(2));
      if (option) this.add(option, word, null);
      else this.found.unknown.push(word);
    } else if (word.startsWith("-") && word.length > 1) {
      this.cluster(word);
    } else this.found.urls.push(word);
  }

  // "-sSLXPOST": flags until a letter that takes a value, which takes the rest or the next word.
  private cluster(word: string) {
    for (let index = 1; index < word.length; index++) {
      const letter = word[index];
      const option = shortOption(letter);
      if (!option) {
        this.found.unknown.push(`-${letter}`);
        continue;
      }
      if (!option.takesValue) {
        this.add(option, `-${letter}`, null);
        continue;
      }
      const rest = word.slice(index + 1);
      this.add(option, `-${letter}`, rest !== "" ? rest : null);
      return;
    }
  }
}

export const readOptions = (words: string[]): CurlWords => new Reader(words).read();
