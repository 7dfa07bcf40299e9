// How a thrown or logged value reads as text.

function errorName(value: Error): string {
  return value.name && value.name !== "Error" ? `${value.name}: ${value.message}` : value.message;
}

// A value as a console line shows it.
export function valueText(value: unknown): string {
  if (typeof value === "string") return value;
  if (value === undefined) return "undefined";
  if (typeof value === "function") return `[Function ${value.name || "anonymous"}]`;
  if (value instanceof Error) return `${value.name}: ${value.message}`;
  try {
    const json = JSON.stringify(value, null, 2);
    return json === undefined ? String(value) : json;
  } catch {
    return String(value);
  }
}

// A thrown value as a failed test or a script error shows it.
export function errorText(value: unknown): string {
  if (value instanceof Error) return errorName(value);
  return valueText(value);
}

export function cut(text: string, limit: number): string {
  return text.length > limit ? text.slice(0, limit) + "…" : text;
}
