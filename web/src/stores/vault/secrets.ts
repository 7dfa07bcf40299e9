// Which names and headers count as secret, and how secret values are found and hidden.

const secretLike = /token|secret|password|passwd|pwd|api[-_]?key|private|credential/i;

const secretHeaders = new Set([
  "set-cookie",
  "set-cookie2",
  "cookie",
  "authorization",
  "proxy-authorization",
  "x-auth-token",
  "x-access-token",
  "x-refresh-token",
  "x-api-key",
  "api-key",
  "x-csrf-token",
  "x-xsrf-token",
  "x-session-token",
  "x-amz-security-token",
]);

export interface SecretValue {
  name: string;
  value: string;
}

export const isSecretName = (name: string): boolean => secretLike.test(name);

export const isSecretHeader = (name: string): boolean => secretHeaders.has(name.trim().toLowerCase());

// A header whose value is hidden: a listed one or one with a secret-like name.
export const isSensitiveHeader = (name: string): boolean => isSecretHeader(name) || isSecretName(name);

// What `secretValues` needs of a variable scope.
export interface SecretScope {
  all(): { name: string; secret?: boolean }[];
  resolve(text: string): string;
}

const shortestSecret = 6;

// The resolved values of secret variables and secret-like names, long enough to be
// searched for and free of unresolved references, longest first.
export function secretValues(scope: SecretScope): SecretValue[] {
  return scope
    .all()
    .filter((variable) => variable.secret === true || isSecretName(variable.name))
    .map(({ name }) => ({ name, value: scope.resolve(`{{${name}}}`) }))
    .filter(({ value }) => value.length >= shortestSecret && !value.includes("{{"))
    .sort((a, b) => b.value.length - a.value.length);
}

export const secretsIn = (texts: string[], secrets: SecretValue[]): SecretValue[] =>
  secrets.filter((secret) => texts.some((text) => text.includes(secret.value)));

export const hideSecrets = (text: string, secrets: SecretValue[]): string =>
  secrets.reduce((hidden, secret) => hidden.split(secret.value).join(`{{${secret.name}}}`), text);

// A hidden value in lists of variables and in the vault.
export const hiddenValue = "••••••";

// A secret in a value preview: as many bullets as it is long, 6 to 24.
export const maskedPreview = (value: string): string => "•".repeat(Math.min(24, Math.max(6, [...value].length)));
