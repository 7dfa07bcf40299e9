import { beforeAll, describe, expect, it } from "vitest";
import cases from "./fixtures/urltestdata-subset.json";
import { loadIdnaTables } from "./idna";
import { normalizeUrl, urlParts } from "./normalizeUrl";
import { percentEncode } from "./percentEncode";

interface UrlCase {
  input: string;
  username: string;
  password: string;
  hostname: string;
  port: string;
  pathname: string;
  search: string;
  hash: string;
}

const urlCases = (cases as unknown[]).filter((entry): entry is UrlCase => typeof entry === "object");

beforeAll(async () => {
  await loadIdnaTables();
});

// The parts of our output as the URL Standard names them; a special scheme's empty path reads as "/".
function asStandardParts(url: string) {
  const parts = urlParts(url);
  const colon = parts.userinfo?.indexOf(":") ?? -1;
  return {
    username: parts.userinfo === null ? "" : colon < 0 ? parts.userinfo : parts.userinfo.slice(0, colon),
    password: parts.userinfo === null || colon < 0 ? "" : parts.userinfo.slice(colon + 1),
    hostname: parts.host,
    port: parts.port.replace(/^:/, ""),
    pathname: parts.path || "/",
    search: parts.query ? `?${parts.query}` : "",
    hash: parts.fragment ? `#${parts.fragment}` : "",
  };
}

describe("URL normalisation against web-platform-tests", () => {
  it.each(urlCases.map((entry) => [JSON.stringify(entry.input), entry] as const))("%s", (_, entry) => {
    const { input, username, password, hostname, port, pathname, search, hash } = entry;
    expect(asStandardParts(normalizeUrl(input.trim()))).toEqual({ username, password, hostname, port, pathname, search, hash });
  });
});

describe("URL normalisation", () => {
  it.each([
    ["http://api.test/a b/%41?q=a b&x={{v}}#f g", "http://api.test/a%20b/%41?q=a%20b&x={{v}}#f%20g"],
    ["http://api.test/{{v}}/x", "http://api.test/%7B%7Bv%7D%7D/x"],
    ["http://{{host}}/p", "http://{{host}}/p"],
    ["http://api.test/100%", "http://api.test/100%"],
    ["http://api.test/?it's", "http://api.test/?it%27s"],
    ["http://bücher.de/", "http://xn--bcher-kva.de/"],
    ["http://[::1]:8080/é", "http://[::1]:8080/%C3%A9"],
    ["http://us er:p@ss@host/", "http://us%20er:p%40ss@host/"],
    ["http://a\u00a0b.test/", "http://a%C2%A0b.test/"],
  ])("sends %s as %s", (url, expected) => {
    expect(normalizeUrl(url)).toBe(expected);
  });

  it.each([
    ["path", "^`{}?", "%5E%60%7B%7D%3F"],
    ["query", "'^`{}", "'^`{}"],
    ["specialQuery", "'", "%27"],
    ["fragment", "#`", "#%60"],
    ["userinfo", "/:;=@[\\]|", "%2F%3A%3B%3D%40%5B%5C%5D%7C"],
  ] as const)("encodes with the %s set", (set, text, expected) => {
    expect(percentEncode(text, set)).toBe(expected);
  });
});
