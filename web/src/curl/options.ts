// The words after "curl" as options with their values, short clusters split.

export interface CurlOption {
  // The long name without its hyphens ("request", "header"...), or the word itself for unknown options.
  name: string;
  value: string;
}

const shortNames: Record<string, string> = {
  X: "request",
  H: "header",
  d: "data",
  F: "form",
  u: "user",
  A: "user-agent",
  e: "referer",
  b: "cookie",
  G: "get",
  I: "head",
  L: "location",
  k: "insecure",
  o: "output",
  m: "max-time",
  w: "write-out",
  x: "proxy",
  c: "cookie-jar",
  T: "upload-file",
  E: "cert",
  r: "range",
  U: "proxy-user",
  K: "config",
};

const shortWithValue = new Set("XHdFuAebomwxcTErUK");

const longWithValue = new Set([
  "request",
  "header",
  "data",
  "data-ascii",
  "data-binary",
  "data-raw",
  "json",
  "data-urlencode",
  "form",
  "form-string",
  "user",
  "user-agent",
  "referer",
  "cookie",
  "url",
  "output",
  "max-time",
  "connect-timeout",
  "write-out",
  "proxy",
  "retry",
  "cookie-jar",
  "upload-file",
  "cert",
  "key",
  "cacert",
  "range",
  "resolve",
  "limit-rate",
  "proxy-user",
  "config",
]);

export interface CurlWords {
  options: CurlOption[];
  url: string | null;
}

export function readOptions(words: string[]): CurlWords {
  const options: CurlOption[] = [];
  let url: string | null = null;
  for (let at = 0; at < words.length; at++) {
    const word = words[at];
    const takeNext = () => (at + 1 < words.length ? words[++at] : null);
    if (word.startsWith("--")) {
      const name = word.slice(2);
      if (!longWithValue.has(name)) options.push({ name, value: "" });
      else {
        const value = takeNext();
        if (value !== null) options.push({ name, value });
      }
    } else if (word.startsWith("-") && word !== "-") {
      const letters = word.slice(1);
      for (let index = 0; index < letters.length; index++) {
        const letter = letters[index];
        const name = shortNames[letter] ?? letter;
        if (!shortWithValue.has(letter)) {
          options.push({ name, value: "" });
          continue;
        }
        const rest = letters.slice(index + 1);
        const value = rest !== "" ? rest : takeNext();
        if (value !== null) options.push({ name, value });
        break;
      }
    } else url ??= word;
  }
  return { options, url };
}
