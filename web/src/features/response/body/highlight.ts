// Token colours of one drawn row: JSON, XML and HTML, JavaScript, or none.
export type Language = "json" | "xml" | "html" | "javascript" | "text";
export type Token = [kind: string, text: string];

const rules: Record<Exclude<Language, "text">, RegExp> = {
  json: /("(?:[^"\\]|\\.)*"(?=\s*:))|("(?:[^"\\]|\\.)*"?)|(-?\d+(?:\.\d+)?(?:[eE][+-]?\d+)?)|\b(true|false|null)\b|([{}[\],:])/g,
  xml: /(<!--.*?(?:-->|$))|(<\/?[\w:.-]+|\/?>)|([\w:.-]+(?==))|("[^"]*"?|'[^']*'?)|(&[#\w]+;)/g,
  html: /(<!--.*?(?:-->|$))|(<\/?[\w:.-]+|\/?>)|([\w:.-]+(?==))|("[^"]*"?|'[^']*'?)|(&[#\w]+;)/g,
  javascript:
    /(\/\/.*$|\/\*.*?(?:\*\/|$))|("(?:[^"\\]|\\.)*"?|'(?:[^'\\]|\\.)*'?|`(?:[^`\\]|\\.)*`?)|\b(\d+(?:\.\d+)?)\b|\b(const|let|var|function|return|if|else|for|while|new|this|true|false|null|undefined|typeof|class|import|export|from|async|await)\b|([{}()[\];,.])/g,
};

const kinds: Record<Exclude<Language, "text">, string[]> = {
  json: ["key", "string", "number", "literal", "punct"],
  xml: ["comment", "tag", "attr", "string", "entity"],
  html: ["comment", "tag", "attr", "string", "entity"],
  javascript: ["comment", "string", "number", "keyword", "punct"],
};

export function tokenize(row: string, language: Language): Token[] {
  if (language === "text") return [["", row]];
  const rule = new RegExp(rules[language].source, "g");
  const names = kinds[language];
  const tokens: Token[] = [];
  let last = 0;
  for (const match of row.matchAll(rule)) {
    const at = match.index ?? 0;
    if (at > last) tokens.push(["", row.slice(last, at)]);
    const group = match.slice(1).findIndex((part) => part !== undefined);
    tokens.push([names[group] ?? "", match[0]]);
    last = at + match[0].length;
  }
  if (last < row.length) tokens.push(["", row.slice(last)]);
  return tokens;
}

export function languageOf(bodyKind: string, contentType: string): Language {
  if (bodyKind === "json") return "json";
  if (bodyKind === "xml") return "xml";
  if (bodyKind === "html") return "html";
  if (bodyKind === "javascript" || contentType.includes("javascript")) return "javascript";
  return "text";
}
