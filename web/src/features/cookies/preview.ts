// The browser preview's cookie jar.
import type { Cookie } from "../../core/contract";
import { previewSlot, type PreviewData } from "../../preview/data";
import type { PreviewModule } from "../../preview/transport";
import { domainKey, jarCookie, type JarCookie } from "../../stores/cookies";

const day = 86400;

function sampleJar(): JarCookie[] {
  const now = Math.floor(Date.now() / 1000);
  return [
    jarCookie({ domain: "api.acme-store.example", path: "/", secure: true, httpOnly: true, name: "session", value: "s%3A9f2c1e7a", expires: 0 }),
    jarCookie({ domain: ".acme-store.example", includeSubdomains: true, path: "/", name: "theme", value: "dark", expires: now + 30 * day }),
    jarCookie({ domain: "httpbin.org", path: "/cookies", name: "freeform", value: "hello", expires: 0 }),
  ];
}

export const previewJar = (data: PreviewData) => previewSlot(data, "cookies", () => (data.sample ? sampleJar() : []));

const sameKey = (a: Pick<Cookie, "domain" | "path" | "name">, b: Pick<Cookie, "domain" | "path" | "name">) =>
  a.domain === b.domain && a.path === b.path && a.name === b.name;

// The core's rules: a domain and a name are needed; subdomain cookies get a leading dot.
export function storedForm(cookie: Cookie): JarCookie {
  const domain = domainKey(cookie.domain.trim()).toLowerCase();
  const name = cookie.name.trim();
  if (!domain || !name) throw "A cookie needs a domain and a name";
  const given = jarCookie(cookie as Partial<JarCookie>);
  return { ...given, domain: given.includeSubdomains ? `.${domain}` : domain, name, path: given.path.startsWith("/") ? given.path : "/" };
}

export function putCookie(jar: JarCookie[], cookie: JarCookie, original: Pick<Cookie, "domain" | "path" | "name"> | null): void {
  for (const key of [original, cookie]) {
    if (!key) continue;
    const at = jar.findIndex((stored) => sameKey(stored, key));
    if (at >= 0) jar.splice(at, 1);
  }
  jar.push(cookie);
}

export const preview: PreviewModule = ({ data }) => ({
  cookies_list: () => previewJar(data) as Cookie[],
  cookie_save: ({ cookie, original }) => {
    const stored = storedForm(cookie);
    putCookie(previewJar(data), stored, original);
    return stored as Cookie;
  },
  cookie_delete: (key) => {
    const jar = previewJar(data);
    const at = jar.findIndex((stored) => sameKey(stored, key));
    if (at >= 0) jar.splice(at, 1);
    return null;
  },
  cookies_clear: ({ domain }) => {
    const jar = previewJar(data);
    const kept = domain === null ? [] : jar.filter((cookie) => domainKey(cookie.domain) !== domainKey(domain));
    jar.splice(0, jar.length, ...kept);
    return null;
  },
});
