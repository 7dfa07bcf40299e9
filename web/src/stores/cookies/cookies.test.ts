import { describe, expect, it } from "vitest";
import { cookiesForUrl } from "./matching";
import { jarCookie } from "./model";
import { parseSetCookie, type SetCookie } from "./setCookie";

const now = 1_800_000_000;
const jar = [
  jarCookie({ domain: "api.test", path: "/", name: "root", value: "1" }),
  jarCookie({ domain: ".test", includeSubdomains: true, path: "/v2/", name: "deep", value: "2" }),
  jarCookie({ domain: "api.test", path: "/v2", name: "mid", value: "3" }),
  jarCookie({ domain: "api.test", path: "/", name: "safe", value: "4", secure: true }),
  jarCookie({ domain: "api.test", path: "/", name: "old", value: "5", expires: now }),
  jarCookie({ domain: "localhost", path: "/", name: "local", value: "6", secure: true }),
];

describe("cookies for a URL", () => {
  const cases: [string, string[]][] = [
    ["https://api.test/v2/users", ["deep", "mid", "root", "safe"]],
    ["http://api.test/v2", ["mid", "root"]],
    ["http://api.test/v20", ["root"]],
    ["http://www.api.test/v2/", ["deep"]],
    ["http://API.TEST/", ["root"]],
    ["http://localhost:8080/", ["local"]],
    ["not a url", []],
  ];
  for (const [url, names] of cases) {
    it(url, () => expect(cookiesForUrl(jar, url, now).map((cookie) => cookie.name)).toEqual(names));
  }
});

describe("Set-Cookie values", () => {
  const at = Date.UTC(2026, 0, 1);
  const cases: [string, Partial<SetCookie>][] = [
    ["sid=abc; Path=/app; HttpOnly; Secure; SameSite=Lax", { name: "sid", value: "abc", path: "/app", httpOnly: true, secure: true, sameSite: "Lax", expires: null }],
    ["a=b; Domain=.Example.com; Max-Age=60", { domain: "Example.com", expires: at / 1000 + 60, maxAge: 60 }],
    ["gone=; Max-Age=0; Expires=Wed, 21 Oct 2037 07:28:00 GMT", { value: "", maxAge: 0, expires: at / 1000 }],
    ["t=1; Expires=Wed, 21 Oct 2037 07:28:00 GMT; path=relative", { expires: Date.UTC(2037, 9, 21, 7, 28) / 1000, path: null }],
    ["v=x=y", { name: "v", value: "x=y" }],
  ];
  for (const [header, expected] of cases) {
    it(header, () => expect(parseSetCookie(header, at)).toMatchObject(expected));
  }
});
