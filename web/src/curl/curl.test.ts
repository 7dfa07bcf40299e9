import { describe, expect, it } from "vitest";
import { isCurlCommand, parseCurl, readCurl } from "./parse";
import { tokenize } from "./tokens";

describe("words of a pasted command", () => {
  const cases: [string, string, string[]][] = [
    ["blanks and a backslash continuation", "curl  a\\\n  b\\\r\nc", ["curl", "a", "b", "c"]],
    ["single quotes keep everything", "curl 'a \\ \"b\"' 'open", ["curl", 'a \\ "b"', "open"]],
    ["ANSI-C quoting", "curl $'a\\nb\\t\\'\\\\\\x41\\u00e9\\q\\0'", ["curl", "a\nb\t'\\Aé\x71\0"]],
    ["double quotes", 'curl "a \\"b\\" \\$c \\` \\d"', ["curl", 'a "b" $c ` \\d']],
    ["pieces run together and empty quotes", "curl a'b'\"c\" '' \"\"", ["curl", "abc", "", ""]],
    ["a backslash outside quotes", "curl a\\ b \\'", ["curl", "a b", "'"]],
    ["nothing is expanded", "curl $(rm -rf x) `id` $HOME", ["curl", "$(rm", "-rf", "x)", "`id`", "$HOME"]],
    ["prompt continuations and caret escapes", 'curl ^"http://h/a?b=1^&c=2^" ^\n  -H ^"x: ^{^\\^"q^\\^"^}^"', ["curl", "http://h/a?b=1&c=2", "-H", 'x: {"q"}']],
    ["prompt quotes doubled and backslashes", 'curl "a ""b"" c" ^\r\n "C:\\path\\" x\\\\\\"y', ["curl", 'a "b" c', 'C:\\path" x\\"y']],
    ["a caret before two line breaks is one line break", 'curl ^"a^\n\nb^"', ["curl", "a\nb"]],
  ];
  for (const [name, text, words] of cases) it(name, () => expect(tokenize(text)).toEqual(words));
});

describe("what counts as a cURL command", () => {
  const cases: [string, boolean][] = [
    ["curl http://x", true],
    ["  CURL.exe\thttp://x", true],
    ["curl\nhttp://x", true],
    ["curly http://x", false],
    ["curl.exec http://x", false],
    ["curl", false],
    ["http://x", false],
  ];
  for (const [text, curl] of cases) it(JSON.stringify(text), () => expect(isCurlCommand(text)).toBe(curl));
  it("names no URL", () => expect(parseCurl("curl -H 'a: b'")).toBeNull());
  it("is not a command", () => expect(parseCurl("curly http://x")).toBeNull());
});

describe("requests from commands", () => {
  const cases: [string, string, Record<string, unknown>][] = [
    ["a plain GET", "curl https://h.test/a?x=1&y", { method: "GET", url: "https://h.test/a?x=1&y", params: [{ key: "x", value: "1", enabled: true }, { key: "y", value: "", enabled: true }], auth: { type: "inherit" } }],
    ["s, S and L after one hyphen", "curl -sSL https://h.test", { settings: { followRedirects: true } }],
    ["X with its value attached", "curl -XPUT https://h.test", { method: "PUT" }],
    ["a method in lower case", "curl --request patch https://h.test", { method: "PATCH" }],
    ["a cluster ending in a value option", "curl -kX delete https://h.test", { method: "DELETE", settings: { strictSsl: false } }],
    ["headers in order, a name with a semicolon has an empty value", "curl -H 'B: 2' -H 'X-Empty;' -H ' A :  1 ' -H ':bad' -H 'nocolon' https://h.test", { headers: [{ key: "B", value: "2", enabled: true }, { key: "X-Empty", value: "", enabled: true }, { key: "A", value: "1", enabled: true }] }],
    ["URL-like pairs become a decoded form", "curl -d 'a=1&b=x%20y' https://h.test", { method: "POST", body: { mode: "urlencoded", urlencoded: [{ key: "a", value: "1", enabled: true }, { key: "b", value: "x y", enabled: true }] } }],
    ["pairs that would not go out the same stay as written, with curl's type", "curl -d 'a=100%&b=c+d' https://h.test", { headers: [{ key: "Content-Type", value: "application/x-www-form-urlencoded", enabled: true }], body: { mode: "raw", raw: "a=100%&b=c+d", language: "text" } }],
    ["with the get option the data goes into the query as written", "curl -G -d 'a=1&b=x%20y' --data-urlencode 'q=a b' 'https://h.test/s?z=0'", { method: "GET", url: "https://h.test/s?z=0&a=1&b=x%20y&q=a+b", body: { mode: "none" } }],
    ["the json option", "curl --json '{\"a\":1}' https://h.test", { method: "POST", headers: [{ key: "Content-Type", value: "application/json", enabled: true }, { key: "Accept", value: "application/json", enabled: true }], body: { mode: "raw", language: "json", raw: '{"a":1}' } }],
    ["the json option keeps a given content type", "curl -H 'content-type: application/vnd+json' --json '[]' https://h.test", { headers: [{ key: "content-type", value: "application/vnd+json", enabled: true }, { key: "Accept", value: "application/json", enabled: true }] }],
    ["data that looks like JSON", "curl -d ' [1] ' https://h.test", { body: { mode: "raw", language: "json", raw: " [1] " } }],
    ["pieces joined with &", "curl -d a=1 --data-raw b=2 https://h.test", { body: { mode: "urlencoded", urlencoded: [{ key: "a", value: "1", enabled: true }, { key: "b", value: "2", enabled: true }] } }],
    ["XML by its content type", "curl -H 'Content-Type: text/xml' -d '<a/>' https://h.test", { body: { mode: "raw", language: "xml", raw: "<a/>" } }],
    ["a form-encoded type with text that is no pairs", "curl -H 'Content-Type: application/x-www-form-urlencoded' -d 'just text' https://h.test", { body: { mode: "raw", language: "text" } }],
    ["a file body keeps its path and curl's type", "curl --data-binary @./last.bin https://h.test", { method: "POST", headers: [{ key: "Content-Type", value: "application/x-www-form-urlencoded", enabled: true }], body: { mode: "file", file: "./last.bin" } }],
    ["an upload keeps its path and goes to the file's name", "curl -T ./dir/up.bin https://h.test", { method: "PUT", url: "https://h.test/up.bin", headers: [], body: { mode: "file", file: "./dir/up.bin" } }],
    ["a bearer token", "curl --oauth2-bearer 't0k' https://h.test", { url: "https://h.test", auth: { type: "bearer", bearerToken: "t0k" } }],
    ["a unique beginning of a long name", "curl --insec --oauth2 t https://h.test", { url: "https://h.test", settings: { strictSsl: false }, auth: { type: "bearer", bearerToken: "t" } }],
    ["data-raw sends the at sign itself", "curl --data-raw @/tmp/body.json https://h.test", { body: { mode: "raw", raw: "@/tmp/body.json", language: "text" } }],
    ["URL-encoded fields with data pieces after them", "curl --data-urlencode 'q=a b' --data-urlencode flag -d 'x=%41' https://h.test", { body: { mode: "raw", raw: "q=a+b&flag&x=%41" } }],
    ["URL-encoded fields that go out the same become pairs", "curl --data-urlencode 'q=a.b' --data-urlencode 'n=é' https://h.test", { headers: [], body: { mode: "urlencoded", urlencoded: [{ key: "q", value: "a.b", enabled: true }, { key: "n", value: "é", enabled: true }] } }],
    ["form fields and files", "curl -F 'name=\"lark\"' -F 'doc=@\"/tmp/a b.pdf\";type=application/pdf' -F 'pic=@img.png' --form-string 'raw=@\"kept\"' https://h.test", {
      method: "POST",
      body: { mode: "formdata", formdata: [
        { key: "name", value: "lark", kind: "text", files: [], enabled: true },
        { key: "doc", value: "", kind: "file", files: ["/tmp/a b.pdf"], enabled: true, contentType: "application/pdf" },
        { key: "pic", value: "", kind: "file", files: ["img.png"], enabled: true },
        { key: "raw", value: '@"kept"', kind: "text", files: [], enabled: true },
      ] },
    }],
    ["a user name only", "curl -u lark https://h.test", { auth: { type: "basic", basicUsername: "lark", basicPassword: "" } }],
    ["a user and a password with a colon", "curl --user 'lark:pa:ss' https://h.test", { auth: { type: "basic", basicUsername: "lark", basicPassword: "pa:ss" } }],
    ["agent, referer and a cookie; a cookie file is no header", "curl -A 'Agent/1' -e https://from.test -b 'a=1; b=2' -b jar.txt https://h.test", { headers: [{ key: "User-Agent", value: "Agent/1", enabled: true }, { key: "Referer", value: "https://from.test", enabled: true }, { key: "Cookie", value: "a=1; b=2", enabled: true }] }],
    ["head", "curl -I https://h.test", { method: "HEAD" }],
    ["a GET with a body sends it", "curl -X GET -d '{}' https://h.test", { method: "GET", settings: { disableBodyPruning: true } }],
    ["skipped options take their values, unknown ones do not", "curl -o out.txt --max-time 5 --compressed -w '%{http_code}' --url https://h.test/:id/x later", { url: "https://h.test/:id/x", pathVariables: [{ key: "id", value: "", enabled: true }], headers: [] }],
    ["the first word that is no option is the URL", "curl https://first.test https://second.test", { url: "https://first.test" }],
  ];
  for (const [name, text, expected] of cases) it(name, () => expect(parseCurl(text)).toMatchObject(expected));

  it("the command prompt form gives the request of the shell form", () => {
    const shell = `curl 'https://h.test/api?x=1&y=2' \\\n  -H 'accept: */*' \\\n  -H 'content-type: application/json' \\\n  --data-raw $'{"name":"it\\'s","n":"50%"}'`;
    const prompt = `curl ^"https://h.test/api?x=1^&y=2^" ^\n  -H ^"accept: */*^" ^\n  -H ^"content-type: application/json^" ^\n  --data-raw ^"^{^\\^"name^\\^":^\\^"it's^\\^",^\\^"n^\\^":^\\^"50^%^\\^"^}^"`;
    expect(parseCurl(prompt)).toEqual(parseCurl(shell));
    expect(parseCurl(prompt)?.body.raw).toBe(`{"name":"it's","n":"50%"}`);
  });
});

describe("what the request leaves out of the command", () => {
  // Each command and the warnings it must give, in order; none for a command the request carries whole.
  const cases: [string, string, RegExp[]][] = [
    ["output options change nothing that is sent", "curl -sS -o out.txt -w '%{http_code}' -v --compressed https://h.test", []],
    ["a boolean turned off", "curl -L --no-location https://h.test", []],
    ["an option curl does not have", "curl --frobnicate https://h.test", [/no option “--frobnicate”/]],
    ["a letter curl does not have", "curl -W https://h.test", [/no option “-W”/]],
    ["a beginning of two long names", "curl --comp https://h.test", [/no option “--comp”/]],
    ["the proxy and its user", "curl -x http://proxy.test:8080 -U a:b https://h.test", [/proxy http:\/\/proxy\.test:8080/, /“-U”/]],
    ["time limits", "curl --max-time 5 --connect-timeout 2 https://h.test", [/“--max-time”/, /“--connect-timeout”/]],
    ["a cookie file", "curl -b jar.txt https://h.test", [/cookie file jar\.txt/]],
    ["a second URL", "curl https://first.test https://second.test", [/first of 2 URLs/]],
    ["a second request", "curl https://h.test --next -X DELETE https://h.test/2", [/--next/]],
    ["an option without its value", "curl https://h.test -H", [/“-H” has no value/]],
    ["headers from a file", "curl -H @headers.txt https://h.test", [/headers\.txt/]],
    ["a header the application sends anyway", "curl -H 'User-Agent:' https://h.test", [/“user-agent”/]],
    ["two data files", "curl -d @a.txt --data-binary @b.bin https://h.test", [/a\.txt is not read/, /b\.bin is not read/]],
    ["a query piece from a file", "curl --url-query 'q@a.txt' --url-query 'x=1' https://h.test", [/a\.txt is not read/]],
    ["a form field and data", "curl -F a=1 -d b=2 https://h.test", [/either form fields or data/]],
    ["a form field without a value", "curl -F novalue https://h.test", [/“novalue” has no “=”/]],
    ["a form parameter curl skips", "curl -F 'a=1;headers=X-A: 1' https://h.test", [/leaves out “headers=X-A: 1”/]],
  ];
  for (const [name, text, expected] of cases) {
    it(name, () => {
      const warnings = readCurl(text)?.warnings ?? ["not read"];
      expect(warnings).toHaveLength(expected.length);
      expected.forEach((pattern, index) => expect(warnings[index]).toMatch(pattern));
    });
  }

  it("the first request is read up to the second", () => {
    expect(readCurl("curl https://h.test -: -X DELETE https://h.test/2")?.request).toMatchObject({ method: "GET", url: "https://h.test" });
  });

  it("an Accept header taken out is no row, an empty one is", () => {
    expect(parseCurl("curl -H 'Accept:' -H 'X-Empty;' -H 'X-A: 1' -H 'X-A:' https://h.test")?.headers).toEqual([{ key: "X-Empty", value: "", enabled: true }]);
  });
});
