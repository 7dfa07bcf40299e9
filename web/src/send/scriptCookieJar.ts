// The cookie jar as scripts reach it: get, getAll, set, unset and clear for one URL.
import type { AskOperation } from "../scripts";
import { cookiesForUrl, domainKey, useCookies, type JarCookie } from "../stores/cookies";

type JarOperation = Extract<AskOperation, { url: string }>;

// The form scripts see a cookie in.
function scriptForm(cookie: JarCookie) {
  return {
    name: cookie.name,
    value: cookie.value,
    domain: cookie.domain,
    path: cookie.path,
    ...(cookie.expires > 0 ? { expires: new Date(cookie.expires * 1000).toUTCString() } : {}),
    httpOnly: cookie.httpOnly,
    secure: cookie.secure,
    hostOnly: !cookie.includeSubdomains,
    session: cookie.expires === 0,
  };
}

function cookieFromScript(given: Record<string, unknown>, host: string): JarCookie {
  const domain = typeof given.domain === "string" && given.domain.trim() !== "" ? given.domain : null;
  const expires = typeof given.expires === "number" && given.expires > 0 ? Math.floor(given.expires) : 0;
  return {
    domain: domainKey(domain ?? host).toLowerCase(),
    includeSubdomains: domain !== null,
    path: typeof given.path === "string" && given.path ? given.path : "/",
    secure: given.secure === true,
    httpOnly: given.httpOnly === true,
    expires,
    name: String(given.name ?? ""),
    value: String(given.value ?? ""),
  };
}

async function jarFor(url: string): Promise<JarCookie[]> {
  const store = useCookies.getState();
  if (!store.loaded) await store.load();
  return cookiesForUrl(useCookies.getState().cookies, url);
}

export async function scriptCookieJar(op: JarOperation): Promise<unknown> {
  if (!URL.canParse(op.url)) throw new Error(`Not a URL: ${op.url}`);
  const matching = await jarFor(op.url);
  switch (op.op) {
    case "get":
      return matching.find((cookie) => cookie.name === op.name)?.value ?? null;
    case "getAll":
      return matching.map(scriptForm);
    case "set": {
      const cookie = cookieFromScript(op.cookie, new URL(op.url).hostname);
      const original = useCookies.getState().cookies.find((stored) => stored.name === cookie.name && stored.path === cookie.path && domainKey(stored.domain) === cookie.domain) ?? null;
      return scriptForm(await useCookies.getState().save(cookie, original));
    }
    case "unset":
    case "clear":
      for (const cookie of matching) if (op.op === "clear" || cookie.name === op.name) await useCookies.getState().remove(cookie);
      await useCookies.getState().load();
      return null;
  }
}
