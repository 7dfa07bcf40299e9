// Which cookies of the jar go with a URL: host, path and secure rules, longest path first.
import { domainKey, isExpired, nowSeconds, type JarCookie } from "./model";

const secureHosts = new Set(["localhost", "127.0.0.1", "[::1]", "::1"]);

function hostMatches(cookie: JarCookie, host: string): boolean {
  const domain = domainKey(cookie.domain).toLowerCase();
  return host === domain || (cookie.includeSubdomains && host.endsWith(`.${domain}`));
}

function pathMatches(cookiePath: string, path: string): boolean {
  if (path === cookiePath) return true;
  if (!path.startsWith(cookiePath)) return false;
  return cookiePath.endsWith("/") || path[cookiePath.length] === "/";
}

export function cookiesForUrl(jar: JarCookie[], url: string, now = nowSeconds()): JarCookie[] {
  let parsed: URL;
  try {
    parsed = new URL(url);
  } catch {
    return [];
  }
  const host = parsed.hostname.toLowerCase();
  const path = parsed.pathname || "/";
  const secureOk = parsed.protocol === "https:" || secureHosts.has(host);
  return jar
    .filter((cookie) => !isExpired(cookie, now) && hostMatches(cookie, host) && pathMatches(cookie.path, path) && (!cookie.secure || secureOk))
    .sort((a, b) => b.path.length - a.path.length);
}
