import { describe, expect, it } from "vitest";
import { isCurlCommand, parseCurl } from "./parse";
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
    ["a value that does not decode stays", "curl -d 'a=100%&b=c+d' https://h.test", { body: { mode: "urlencoded", urlencoded: [{ key: "a", value: "100%", enabled: true }, { key: "b", value: "c d", enabled: true }] } }],
    ["with the get option the data goes into the query as written", "curl -G -d 'a=1&b=x%20y' --data-urlencode 'q=a b' 'https://h.test/s?z=0'", { method: "GET", url: "https://h.test/s?z=0&a=1&b=x%20y&q=a%20b", body: { mode: "none" } }],
    ["the json option", "curl --json '{\"a\":1}' https://h.test", { method: "POST", headers: [{ key: "Content-Type", value: "application/json", enabled: true }], body: { mode: "raw", language: "json", raw: '{"a":1}' } }],
    ["the json option keeps a given content type", "curl -H 'content-type: application/vnd+json' --json '[]' https://h.test", { headers: [{ key: "content-type", value: "application/vnd+json", enabled: true }] }],
    ["data that looks like JSON", "curl -d ' [1] ' https://h.test", { body: { mode: "raw", language: "json", raw: " [1] " } }],
    ["pieces joined with &", "curl -d a=1 --data-raw b=2 https://h.test", { body: { mode: "urlencoded", urlencoded: [{ key: "a", value: "1", enabled: true }, { key: "b", value: "2", enabled: true }] } }],
    ["XML by its content type", "curl -H 'Content-Type: text/xml' -d '<a/>' https://h.test", { body: { mode: "raw", language: "xml", raw: "<a/>" } }],
    ["a form-encoded type with text that is no pairs", "curl -H 'Content-Type: application/x-www-form-urlencoded' -d 'just text' https://h.test", { body: { mode: "raw", language: "text" } }],
    ["a file body keeps its path", "curl -d @/tmp/body.json --data-binary @./last.bin https://h.test", { method: "POST", body: { mode: "file", file: "./last.bin" } }],
    ["data-raw sends the at sign itself", "curl --data-raw @/tmp/body.json https://h.test", { body: { mode: "raw", raw: "@/tmp/body.json", language: "text" } }],
    ["URL-encoded fields with data pieces after them", "curl --data-urlencode 'q=a b' --data-urlencode flag -d 'x=%41' https://h.test", { body: { mode: "urlencoded", urlencoded: [{ key: "q", value: "a b", enabled: true }, { key: "flag", value: "", enabled: true }, { key: "x", value: "A", enabled: true }] } }],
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
