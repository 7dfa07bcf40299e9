// Set-Cookie header values read into their parts.
export interface SetCookie {
  name: string;
  value: string;
  domain: string | null;
  path: string | null;
  // Unix seconds; null for a session cookie.
  expires: number | null;
  maxAge: number | null;
  secure: boolean;
  httpOnly: boolean;
  sameSite: string | null;
}

function attribute(cookie: SetCookie, name: string, value: string, now: number): void {
  switch (name.toLowerCase()) {
    case "domain":
      cookie.domain = value.replace(/^\.+/, "") || null;
      break;
    case "path":
      cookie.path = value.startsWith("/") ? value : null;
      break;
    case "expires": {
      const time = Date.parse(value);
      if (!Number.isNaN(time) && cookie.maxAge === null) cookie.expires = Math.floor(time / 1000);
      break;
    }
    case "max-age":
      if (/^-?\d+$/.test(value)) {
        cookie.maxAge = Number(value);
        cookie.expires = Math.floor(now / 1000) + cookie.maxAge;
      }
      break;
    case "secure":
      cookie.secure = true;
      break;
    case "httponly":
      cookie.httpOnly = true;
      break;
    case "samesite":
      cookie.sameSite = value || null;
      break;
  }
}

export function parseSetCookie(header: string, now = Date.now()): SetCookie | null {
  const [pair, ...attributes] = header.split(";");
  const equals = pair.indexOf("=");
  const name = (equals < 0 ? "" : pair.slice(0, equals)).trim();
  const value = (equals < 0 ? pair : pair.slice(equals + 1)).trim();
  if (!name && !value) return null;
  const cookie: SetCookie = { name, value, domain: null, path: null, expires: null, maxAge: null, secure: false, httpOnly: false, sameSite: null };
  for (const part of attributes) {
    const at = part.indexOf("=");
    attribute(cookie, (at < 0 ? part : part.slice(0, at)).trim(), at < 0 ? "" : part.slice(at + 1).trim(), now);
  }
  return cookie;
}

// The cookies of a response's Set-Cookie headers, in the order received.
export function responseCookies(headers: [string, string][], now = Date.now()): SetCookie[] {
  return headers
    .filter(([name]) => name.toLowerCase() === "set-cookie")
    .map(([, value]) => parseSetCookie(value, now))
    .filter((cookie): cookie is SetCookie => cookie !== null);
}
