// `{{name}}` references: "{{", one or more characters other than braces, "}}".
// The name is taken as written, blanks included.

export const referencePattern = () => /\{\{([^{}]+)\}\}/g;

export function variableRefs(text: string): string[] {
  const names: string[] = [];
  for (const match of text.matchAll(referencePattern())) if (!names.includes(match[1])) names.push(match[1]);
  return names;
}

// The name when the trimmed text is exactly one whole reference.
export function wholeReference(text: string): string | null {
  const match = /^\{\{([^{}]+)\}\}$/.exec(text.trim());
  return match ? match[1] : null;
}
