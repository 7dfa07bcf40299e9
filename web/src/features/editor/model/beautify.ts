// Re-indenting a JSON body with two spaces. `{{name}}` references stay where they
// are, inside strings or as bare values; the values themselves are not changed.

const reference = /^\{\{[^{}]+\}\}/;

// A bare reference stands in for a value when checking that the text is JSON-like.
function withoutReferences(text: string): string {
  let out = "";
  let inString = false;
  for (let index = 0; index < text.length; index += 1) {
    const character = text[index];
    if (inString) {
      out += character;
      if (character === "\\") out += text[++index] ?? "";
      else if (character === '"') inString = false;
      continue;
    }
    const found = reference.exec(text.slice(index));
    if (found) {
      out += "0";
      index += found[0].length - 1;
    } else {
      if (character === '"') inString = true;
      out += character;
    }
  }
  return out;
}

export function isJsonLike(text: string): boolean {
  try {
    JSON.parse(withoutReferences(text));
    return true;
  } catch {
    return false;
  }
}

// The re-indented text, or null when the text is not JSON-like.
export function beautifyJson(text: string): string | null {
  if (!isJsonLike(text)) return null;
  let out = "";
  let depth = 0;
  const newline = () => `\n${"  ".repeat(depth)}`;
  for (let index = 0; index < text.length; index += 1) {
    const character = text[index];
    const found = character === "{" ? reference.exec(text.slice(index)) : null;
    if (found) {
      out += found[0];
      index += found[0].length - 1;
    } else if (character === '"') {
      let end = index + 1;
      while (end < text.length && text[end] !== '"') end += text[end] === "\\" ? 2 : 1;
      out += text.slice(index, end + 1);
      index = end;
    } else if (character === "{" || character === "[") {
      const close = character === "{" ? "}" : "]";
      const rest = text.slice(index + 1).trimStart();
      if (rest.startsWith(close)) {
        out += character + close;
        index = text.indexOf(close, index + 1);
      } else {
        depth += 1;
        out += character + newline();
      }
    } else if (character === "}" || character === "]") {
      depth -= 1;
      out += newline() + character;
    } else if (character === ",") out += `,${newline()}`;
    else if (character === ":") out += ": ";
    else if (!/\s/.test(character)) out += character;
  }
  return out;
}
