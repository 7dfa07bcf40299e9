// What the cookies dialog lists: shown cookies by domain key and filter text.
import { domainKey, isExpired, nowSeconds, type JarCookie } from "../../stores/cookies";

export const shownCookies = (jar: JarCookie[], now = nowSeconds()) => jar.filter((cookie) => !isExpired(cookie, now));

export function listedCookies(shown: JarCookie[], domain: string | null, filter: string): JarCookie[] {
  const needle = filter.trim().toLowerCase();
  return shown.filter((cookie) => {
    if (domain !== null && domainKey(cookie.domain) !== domain) return false;
    if (!needle) return true;
    return cookie.name.toLowerCase().includes(needle) || cookie.value.toLowerCase().includes(needle) || cookie.domain.toLowerCase().includes(needle);
  });
}

export interface DomainCount {
  domain: string;
  count: number;
}

// Each domain key with its count, the chosen one listed even without cookies.
export function domainCounts(shown: JarCookie[], chosen: string | null): DomainCount[] {
  const counts = new Map<string, number>();
  for (const cookie of shown) {
    const key = domainKey(cookie.domain);
    counts.set(key, (counts.get(key) ?? 0) + 1);
  }
  if (chosen !== null && !counts.has(chosen)) counts.set(chosen, 0);
  return [...counts].map(([domain, count]) => ({ domain, count })).sort((a, b) => a.domain.localeCompare(b.domain));
}

export function newCookie(domain: string | null): JarCookie {
  return { domain: domain ?? "", includeSubdomains: false, path: "/", secure: false, expires: 0, name: "", value: "", httpOnly: false };
}

export const weekSeconds = 604800;

// The date field's text: local time to the minute.
export function localDateTimeText(seconds: number): string {
  const date = new Date(seconds * 1000);
  const pad = (value: number) => String(value).padStart(2, "0");
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}T${pad(date.getHours())}:${pad(date.getMinutes())}`;
}

// A local date-and-time text as Unix seconds; null when it does not parse.
export function parseLocalDateTime(text: string): number | null {
  const match = /^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2})/.exec(text);
  if (!match) return null;
  const [year, month, day, hour, minute] = match.slice(1).map(Number);
  const time = new Date(year, month - 1, day, hour, minute).getTime();
  return Number.isNaN(time) ? null : Math.floor(time / 1000);
}
