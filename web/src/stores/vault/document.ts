// The vault's stored form: a JSON object of texts, in the order the secrets were added.

export type Secrets = ReadonlyMap<string, string>;

// Entries whose value is not a text are dropped; anything but an object is an empty vault.
function parsed(text: string | null): unknown {
  try {
    return text === null ? null : JSON.parse(text);
  } catch {
    return null;
  }
}

export function readVault(text: string | null): Map<string, string> {
  const document = parsed(text);
  const secrets = new Map<string, string>();
  if (typeof document !== "object" || document === null || Array.isArray(document)) return secrets;
  for (const [name, value] of Object.entries(document)) if (typeof value === "string") secrets.set(name, value);
  return secrets;
}

// Written member by member: an object would move names that read as numbers to the front.
export function vaultText(secrets: Secrets): string {
  const members = [...secrets].map(([name, value]) => `${JSON.stringify(name)}:${JSON.stringify(value)}`);
  return `{${members.join(",")}}`;
}
