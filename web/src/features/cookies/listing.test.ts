import { describe, expect, it } from "vitest";
import { jarCookie } from "../../stores/cookies";
import { domainCounts, listedCookies, localDateTimeText, parseLocalDateTime, shownCookies } from "./listing";

const now = 1_800_000_000;
const jar = [
  jarCookie({ domain: ".host.test", includeSubdomains: true, name: "theme", value: "Dark" }),
  jarCookie({ domain: "host.test", name: "sid", value: "x1" }),
  jarCookie({ domain: "b.test", name: "lang", value: "en", expires: now + 60 }),
  jarCookie({ domain: "b.test", name: "stale", value: "old", expires: now - 1 }),
];

describe("the cookies dialog's lists", () => {
  const shown = shownCookies(jar, now);

  it("leaves out a cookie that expired a second ago, from lists and counts", () => {
    expect(shown.map((cookie) => cookie.name)).toEqual(["theme", "sid", "lang"]);
    expect(domainCounts(shown, null)).toEqual([
      { domain: "b.test", count: 1 },
      { domain: "host.test", count: 2 },
    ]);
  });

  it("lists the chosen domain with 0 when it has no cookie", () => {
    expect(domainCounts(shown, "none.test").map((entry) => [entry.domain, entry.count])).toContainEqual(["none.test", 0]);
  });

  const cases: [string | null, string, string[]][] = [
    ["host.test", "", ["theme", "sid"]],
    [null, "DARK", ["theme"]],
    [null, " b.te ", ["lang"]],
    ["b.test", "sid", []],
  ];
  for (const [domain, filter, names] of cases) {
    it(`domain ${domain}, filter "${filter}"`, () => expect(listedCookies(shown, domain, filter).map((cookie) => cookie.name)).toEqual(names));
  }

  it("reads back the date field's text to the minute", () => {
    const seconds = parseLocalDateTime(localDateTimeText(now + 59));
    expect(seconds).toBe(now - (now % 60));
    expect(parseLocalDateTime("soon")).toBeNull();
  });
});
