// Credentials in compared requests: values under secret names show as bullets,
// while the comparison itself still sees them.
import { isSecretName } from "../../stores/vault";

export const maskedValue = "••••";

export const maskedIf = (secret: boolean, value: string): string => (secret && value !== "" ? maskedValue : value);

// A URL with the values of query parameters under secret-like names masked.
export function maskedUrl(url: string): string {
  const query = url.indexOf("?");
  if (query < 0) return url;
  const masked = url
    .slice(query + 1)
    .split("&")
    .map((pair) => {
      const [name, ...rest] = pair.split("=");
      let decoded = name;
      try {
        decoded = decodeURIComponent(name.replace(/\+/g, " "));
      } catch {
        // kept as written
      }
      return rest.length > 0 && isSecretName(decoded) ? `${name}=${maskedValue}` : pair;
    });
  return `${url.slice(0, query)}?${masked.join("&")}`;
}

const memberPattern = /("((?:[^"\\]|\\.)*)"\s*:\s*)("(?:[^"\\]|\\.)*"|-?[\d.eE+-]+|true|false|null)/g;
const pairPattern = /^(\s*([^=\s]+)\s*=\s*)(.*)$/;

// A JSON member or a name=value line whose name is secret-like shows bullets as its value.
export function maskLine(text: string): string {
  const pair = pairPattern.exec(text);
  if (pair && !text.trimStart().startsWith('"') && isSecretName(pair[2])) return `${pair[1]}${maskedValue}`;
  return text.replace(memberPattern, (whole, head: string, name: string) => (isSecretName(name) ? `${head}"${maskedValue}"` : whole));
}
