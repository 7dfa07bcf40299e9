// The built-in `{{$name}}` variables: each use yields a fresh value.
import { deferText } from "../i18n";

export interface DynamicVariable {
  name: string;
  // A text key, shown through `t`.
  description: string;
  generate(): string;
}

// The floor of a uniform number in [0, 1) times n + 1: 0 to n, both ends included.
export const randomUpTo = (n: number, random: () => number = Math.random) => Math.floor(random() * (n + 1));

function fallbackUuid(): string {
  const hex = (count: number) => Array.from({ length: count }, () => randomUpTo(15).toString(16)).join("");
  return `${hex(8)}-${hex(4)}-4${hex(3)}-${"89ab"[randomUpTo(3)]}${hex(3)}-${hex(12)}`;
}

export function uuid(): string {
  return typeof crypto !== "undefined" && typeof crypto.randomUUID === "function" ? crypto.randomUUID() : fallbackUuid();
}

const alphaNumeric = "abcdefghijklmnopqrstuvwxyz0123456789";

export const dynamicVariables: DynamicVariable[] = [
  { name: "$guid", description: deferText("A random v4 UUID"), generate: uuid },
  { name: "$randomUUID", description: deferText("A random v4 UUID"), generate: uuid },
  { name: "$timestamp", description: deferText("Current Unix time in seconds"), generate: () => String(Math.floor(Date.now() / 1000)) },
  { name: "$isoTimestamp", description: deferText("Current time, ISO 8601 in UTC"), generate: () => new Date().toISOString() },
  { name: "$randomInt", description: deferText("A random integer from 0 to 1000"), generate: () => String(randomUpTo(1000)) },
  { name: "$randomBoolean", description: deferText("true or false"), generate: () => (Math.random() < 0.5 ? "true" : "false") },
  { name: "$randomAlphaNumeric", description: deferText("A random letter or digit"), generate: () => alphaNumeric[randomUpTo(alphaNumeric.length - 1)] },
  { name: "$randomHexColor", description: deferText("A random color like #a1b2c3"), generate: () => `#${randomUpTo(0xffffff).toString(16).padStart(6, "0")}` },
  { name: "$randomEmail", description: deferText("A random e-mail address"), generate: () => `user${randomUpTo(99999)}@example.com` },
];

const byName = new Map(dynamicVariables.map((variable) => [variable.name, variable]));

export const dynamicVariable = (name: string): DynamicVariable | undefined => byName.get(name);
