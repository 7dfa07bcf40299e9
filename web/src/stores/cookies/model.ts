// Cookies of the jar as the core keeps them: expiry in Unix seconds, 0 for a session cookie.
export interface JarCookie {
  domain: string;
  includeSubdomains: boolean;
  path: string;
  secure: boolean;
  expires: number;
  name: string;
  value: string;
  httpOnly: boolean;
}

export type CookieKey = Pick<JarCookie, "domain" | "path" | "name">;

export const nowSeconds = (now = Date.now()) => Math.floor(now / 1000);

export const isExpired = (cookie: Pick<JarCookie, "expires">, now = nowSeconds()) => cookie.expires > 0 && cookie.expires <= now;

// A cookie's domain without its leading dots.
export const domainKey = (domain: string) => domain.replace(/^\.+/, "");

export const keyOf = ({ domain, path, name }: CookieKey): CookieKey => ({ domain, path, name });

// What the core answers may leave out flags; every member is filled in here.
export function jarCookie(raw: Partial<JarCookie> & { expires?: number | null }): JarCookie {
  return {
    domain: raw.domain ?? "",
    includeSubdomains: raw.includeSubdomains ?? (raw.domain ?? "").startsWith("."),
    path: raw.path || "/",
    secure: raw.secure ?? false,
    expires: raw.expires ?? 0,
    name: raw.name ?? "",
    value: raw.value ?? "",
    httpOnly: raw.httpOnly ?? false,
  };
}
