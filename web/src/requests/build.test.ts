import { describe, expect, it } from "vitest";
import { buildScope, VariableScope } from "../variables";
import type { AuthLink } from "./auth";
import { buildRequest } from "./build";
import type { BuildOptions } from "./built";
import { normaliseRequestDocument, type RequestDocument } from "./document";
import { stripJsonComments } from "./jsonComments";
import { buildScriptRequest } from "./scriptRequest";
import { urlProblem } from "./urlProblem";
import { pathVariableNames } from "./urlParts";

const options: BuildOptions = { followRedirects: true, verifyTls: true, timeoutMs: 0, httpVersion: "1.1", cookies: true, userAgent: "Larkspire/9", jar: [] };

const request = (fields: Record<string, unknown>): RequestDocument => normaliseRequestDocument({ url: "http://api.test/", ...fields });

const scope = buildScope({
  environment: {
    id: "e",
    name: "Dev",
    isGlobal: false,
    variables: [
      { key: "base", value: "api.test", enabled: true },
      { key: "token", value: "t0k", enabled: true },
      { key: "id", value: "7", enabled: true },
      { key: "empty", value: "", enabled: true },
    ],
  },
});

const build = (fields: Record<string, unknown>, chain: AuthLink[] = [], buildOptions: BuildOptions = options) => buildRequest(request(fields), scope, chain, buildOptions);

const header = (built: ReturnType<typeof build>, name: string) => built.request.headers.find((entry) => entry.key.toLowerCase() === name.toLowerCase())?.value;

describe("the URL", () => {
  it("adds the scheme, fills path variables and keeps the query", () => {
    const built = build({ url: " {{base}}/users/:id?x=1 ", pathVariables: [{ key: "id", value: "{{id}}", enabled: true }] });
    expect(built.request.url).toBe("http://api.test/users/7?x=1");
  });

  it("keeps an empty path variable and encodes an undefined reference only in the path", () => {
    const built = build({ url: "http://api.test/:id/{{v}}?q={{v}}", pathVariables: [{ key: "id", value: "", enabled: true }] });
    expect(built.request.url).toBe("http://api.test/:id/%7B%7Bv%7D%7D?q={{v}}");
    expect(built.unresolved).toEqual(["v"]);
  });

  it("fills path variables inside segments, each value as one segment", () => {
    const cases: Array<{ url: string; values: Record<string, string>; sent: string }> = [
      { url: "http://api.test/Calls/:Sid.json", values: { Sid: "CA1" }, sent: "http://api.test/Calls/CA1.json" },
      { url: "http://api.test/compare/:base...:head", values: { base: "main", head: "dev" }, sent: "http://api.test/compare/main...dev" },
      // A value cannot end its segment, start the query or make a dot segment.
      { url: "http://api.test/files/:name?x=1", values: { name: "a b/c?d#e" }, sent: "http://api.test/files/a%20b%2Fc%3Fd%23e?x=1" },
      { url: "http://api.test/up/:dir/x", values: { dir: ".." }, sent: "http://api.test/up/%2E%2E/x" },
      // A colon after a name's character starts no variable; a template's own dot segments stay.
      { url: "http://api.test/v1/:name:cancel/12:30", values: { name: "n", cancel: "no", "30": "no" }, sent: "http://api.test/v1/n:cancel/12:30" },
      { url: "http://api.test/a/../:id/./b", values: { id: "7" }, sent: "http://api.test/a/../7/./b" },
    ];
    for (const { url, values, sent } of cases) {
      const pathVariables = Object.entries(values).map(([key, value]) => ({ key, value, enabled: true }));
      expect(build({ url, pathVariables }).request.url, url).toBe(sent);
    }
  });

  it("names the path variables of every segment once", () => {
    expect(pathVariableNames("http://h:8080/a/:x.json/:y...:x/12:30/:id:undo?q=:z")).toEqual(["x", "y", "id"]);
  });

  it("puts an API key in the query before the fragment", () => {
    const built = build({ url: "http://api.test/p?a=1#top", auth: { type: "apikey", apikeyKey: "api key", apikeyValue: "a&b", apikeyIn: "query" } });
    expect(built.request.url).toBe("http://api.test/p?a=1&api%20key=a%26b#top");
  });

  it("takes the method trimmed and in upper case", () => {
    expect(build({ method: " patch " }).request.method).toBe("PATCH");
    expect(build({ method: "" }).request.method).toBe("GET");
  });
});

describe("authorization", () => {
  const bearerFolder: AuthLink = { kind: "folder", id: "f1", name: "Outer", auth: { type: "bearer", bearerToken: "{{token}}" } };
  const inheritFolder: AuthLink = { kind: "folder", id: "f2", name: "Inner", auth: { type: "inherit" } };
  const noneFolder: AuthLink = { kind: "folder", id: "f3", name: "Open", auth: { type: "none" } };
  const collection: AuthLink = { kind: "collection", id: "c", name: "Shop", auth: { type: "basic", basicUsername: "u", basicPassword: "p" } };

  it.each([
    ["a folder two levels up", [inheritFolder, bearerFolder, collection], "Bearer t0k", "Auth from folder “Outer”"],
    ["the collection", [inheritFolder, collection], `Basic ${btoa("u:p")}`, "Auth from collection “Shop”"],
    ["a folder set to none", [noneFolder, bearerFolder], undefined, undefined],
  ])("inherits from %s", (_, chain, value, note) => {
    const built = build({ auth: { type: "inherit" } }, chain);
    expect(header(built, "Authorization")).toBe(value);
    expect(built.autoHeaders.find((entry) => entry.key === "Authorization")?.note).toBe(note);
  });

  it("lets the user's header of any case win, with a warning", () => {
    const built = build({ auth: { type: "bearer", bearerToken: "x" }, headers: [{ key: "authorization", value: "mine", enabled: true }] });
    expect(built.request.headers).toEqual([{ key: "authorization", value: "mine" }]);
    expect(built.warnings).toContain("Your “Authorization” header is used instead of the one from auth settings.");
  });

  it.each([
    [{ type: "basic", basicUsername: "", basicPassword: "" }, `Basic ${btoa(":")}`, []],
    [{ type: "basic", basicUsername: "ü", basicPassword: "p" }, "Basic w7w6cA==", []],
    [{ type: "bearer", bearerToken: "{{empty}}" }, undefined, ["The bearer token is empty, so no Authorization header is sent."]],
    [{ type: "apikey", apikeyKey: " ", apikeyValue: "v" }, undefined, ["The API key name is empty, so the key is not sent."]],
    [{ type: "unsupported", postmanType: "oauth2" }, undefined, ["OAuth 2.0 auth is not supported yet: the request is sent without it."]],
  ])("builds %j", (auth, value, warnings) => {
    const built = build({ auth });
    expect(header(built, "Authorization")).toBe(value);
    expect(built.warnings).toEqual(warnings);
  });
});

describe("bodies", () => {
  it.each(["GET", "HEAD", "COPY", "PURGE", "UNLOCK"])("drops the body of %s unless allowed", (method) => {
    const dropped = build({ method, body: { mode: "raw", raw: "x", language: "text" } });
    expect(dropped.request.body).toEqual({ kind: "none" });
    expect(dropped.warnings).toEqual([`The body is not sent with ${method}. Turn on “Send body with ${method}” to send it.`]);
    const allowed = build({ method, settings: { disableBodyPruning: true }, body: { mode: "raw", raw: "x", language: "text" } });
    expect(allowed.request.body).toEqual({ kind: "text", text: "x" });
  });

  it.each([
    ["json", "application/json"],
    ["text", "text/plain"],
    ["javascript", "application/javascript"],
    ["xml", "application/xml"],
    ["html", "text/html"],
    ["yaml", "text/plain"],
  ])("gives a raw %s body the type %s", (language, type) => {
    const built = build({ method: "POST", body: { mode: "raw", raw: "{}", language } });
    expect(header(built, "Content-Type")).toBe(type);
    expect(built.autoHeaders.find((entry) => entry.key === "Content-Type")).toEqual({ key: "Content-Type", value: type, note: "Body" });
  });

  it("strips JSON comments outside strings and resolves the text", () => {
    const built = build({ method: "POST", body: { mode: "raw", language: "json", raw: '{"url": "http://x//y", // note\n "t": "{{token}}" /* gone */}' } });
    expect(built.request.body).toEqual({ kind: "text", text: '{"url": "http://x//y", \n "t": "t0k" }' });
  });

  it.each([
    ['"a\\"//b" // c', '"a\\"//b" '],
    ["1 /* open", "1 "],
    ['"/*x*/"', '"/*x*/"'],
    ["a // end", "a "],
  ])("strips %j to %j", (text, expected) => {
    expect(stripJsonComments(text)).toBe(expected);
  });

  it("encodes URL-encoded rows", () => {
    const built = build({ method: "POST", body: { mode: "urlencoded", urlencoded: [{ key: "a b", value: "{{token}}&", enabled: true }, { key: "off", value: "1", enabled: false }, { key: "", value: "x", enabled: true }] } });
    expect(built.request.body).toEqual({ kind: "text", text: "a%20b=t0k%26" });
    expect(header(built, "Content-Type")).toBe("application/x-www-form-urlencoded");
  });

  it("makes form parts and drops a user Content-Type without a boundary", () => {
    const formdata = [
      { key: "name", value: "{{id}}", kind: "text", files: [], enabled: true },
      { key: "upload", value: "", kind: "file", files: ["/tmp/a.png", "/tmp/b.png"], enabled: true, contentType: "image/png" },
      { key: "empty", value: "", kind: "file", files: [], enabled: true },
    ];
    const built = build({ method: "POST", headers: [{ key: "Content-Type", value: "multipart/form-data", enabled: true }], body: { mode: "formdata", formdata } });
    expect(built.request.body).toEqual({
      kind: "multipart",
      parts: [
        { name: "name", value: "7" },
        { name: "upload", filePath: "/tmp/a.png", contentType: "image/png" },
        { name: "upload", filePath: "/tmp/b.png", contentType: "image/png" },
      ],
    });
    expect(header(built, "Content-Type")).toBeUndefined();
    expect(built.warnings).toEqual(["Form field “empty” has no file selected.", "Your Content-Type header had no boundary, so the one from the form is used."]);
    expect(built.autoHeaders).toContainEqual({ key: "Content-Type", value: "multipart/form-data; boundary=<calculated when sent>", note: "Body", implicit: true });
    const withBoundary = build({ method: "POST", headers: [{ key: "Content-Type", value: "multipart/form-data; boundary=x", enabled: true }], body: { mode: "formdata", formdata } });
    expect(header(withBoundary, "Content-Type")).toBe("multipart/form-data; boundary=x");
  });

  it("sends GraphQL as JSON and replaces bad variables with an empty object", () => {
    const good = build({ method: "POST", body: { mode: "graphql", graphqlQuery: "{ me(id: {{id}}) }", graphqlVariables: ' {"a": 1} ' } });
    expect(good.request.body).toEqual({ kind: "text", text: '{"query":"{ me(id: 7) }","variables":{"a":1}}' });
    const bad = build({ method: "POST", body: { mode: "graphql", graphqlQuery: "q", graphqlVariables: "{oops" } });
    expect(bad.request.body).toEqual({ kind: "text", text: '{"query":"q","variables":{}}' });
    expect(bad.warnings).toEqual(["GraphQL variables are not valid JSON and were not sent."]);
  });

  it("sends a file as is, or warns without one", () => {
    expect(build({ method: "PUT", body: { mode: "file", file: "/tmp/x.bin" } }).request.body).toEqual({ kind: "file", path: "/tmp/x.bin" });
    expect(build({ method: "PUT", body: { mode: "file", file: null } }).warnings).toEqual(["No file is selected for the body."]);
  });
});

describe("implicit headers", () => {
  const jar = [
    { domain: "api.test", includeSubdomains: false, path: "/", secure: false, expires: 0, name: "sid", value: "1", httpOnly: false },
    { domain: "api.test", includeSubdomains: false, path: "/", secure: false, expires: 0, name: "mine", value: "jar", httpOnly: false },
  ];

  it("shows Host, User-Agent, Accept, Accept-Encoding and Content-Length", () => {
    const built = build({ method: "POST", url: "http://u@api.test:8080/x", body: { mode: "raw", raw: "x", language: "text" } });
    expect(built.autoHeaders.filter((entry) => entry.implicit).map(({ key, value }) => [key, value])).toEqual([
      ["Host", "u@api.test:8080"],
      ["User-Agent", "Larkspire/9"],
      ["Accept", "*/*"],
      ["Accept-Encoding", "deflate, gzip, br, zstd"],
      ["Content-Length", "<calculated when sent>"],
    ]);
    expect(built.request.headers.map((entry) => entry.key)).toEqual(["Content-Type"]);
  });

  it("leaves out what the user sets and joins the jar with the user's cookies", () => {
    const built = build({ headers: [{ key: "accept", value: "text/html", enabled: true }, { key: "Cookie", value: "mine=own", enabled: true }] }, [], { ...options, jar });
    expect(built.autoHeaders.find((entry) => entry.key === "Accept")).toBeUndefined();
    expect(built.autoHeaders.find((entry) => entry.key === "Cookie")).toEqual({ key: "Cookie", value: "sid=1", note: "Cookie jar, joined with your Cookie header", implicit: true });
    const off = build({ settings: { disableCookies: true } }, [], { ...options, jar });
    expect(off.autoHeaders.find((entry) => entry.key === "Cookie")).toBeUndefined();
    expect(off.request.options.cookies).toBe(false);
  });

  it("takes request settings over the options", () => {
    const built = build({ settings: { followRedirects: false, strictSsl: false } }, [], { ...options, timeoutMs: 5000 });
    expect(built.request.options).toEqual({ followRedirects: false, maxRedirects: 10, verifyTls: false, timeoutMs: 5000, httpVersion: "1.1", cookies: true });
  });
});

describe("names left unresolved", () => {
  it("gathers them from the URL, headers and a text body", () => {
    const built = build({ method: "POST", url: "http://api.test/{{a}}", headers: [{ key: "X-{{b}}", value: "{{c}}", enabled: true }], body: { mode: "raw", raw: "{{d}} {{a}}", language: "text" } });
    expect(built.unresolved).toEqual(["a", "b", "c", "d"]);
  });

  it("warns when a value grows too long to resolve", () => {
    const doubling = buildScope({ globals: { variables: [{ key: "x", value: "{{x}}{{x}}", enabled: true }] } });
    const built = buildRequest(request({ headers: [{ key: "X", value: "{{x}}", enabled: true }] }), doubling, [], options);
    expect(built.warnings).toEqual(["{{x}} grows too long when resolved, so part of it is left as typed."]);
  });
});

describe("URL checks", () => {
  const emptyScope = buildScope({ environment: { id: "e", name: "Dev", isGlobal: false, variables: [{ key: "base", value: "{{host}}", enabled: true }, { key: "host", value: "", enabled: true }] } });

  it.each([
    ["{{base}}", "", false, "The URL comes out empty: {{host}} has no value."],
    ["  ", "", false, "The URL comes out empty."],
    ["ws://{{nope}}/x", "ws://{{nope}}/x", true, "The URL has a variable that is not defined: {{nope}}"],
    ["ws://{{nope}}/x", "ws://{{nope}}/x", false, null],
  ])("checks %j", (typed, built, strict, message) => {
    expect(urlProblem(typed, built, emptyScope, strict)).toBe(message);
  });
});

describe("requests made by scripts", () => {
  it("resolves nothing, inherits nothing and sends a body with GET", () => {
    const built = buildScriptRequest(
      { url: "api.test/{{x}}", headers: [{ key: "A", value: "{{y}}" }, { key: "B", value: "off", disabled: true }], body: { mode: "raw", raw: "{{z}}" }, auth: { type: "bearer", token: "tk" } },
      options,
    );
    expect(built.request.url).toBe("http://api.test/%7B%7Bx%7D%7D");
    expect(built.request.headers).toEqual([
      { key: "A", value: "{{y}}" },
      { key: "Authorization", value: "Bearer tk" },
      { key: "Content-Type", value: "text/plain" },
    ]);
    expect(built.request.body).toEqual({ kind: "text", text: "{{z}}" });
    expect(built.request.options.timeoutMs).toBe(30000);
  });

  it("drops an auth type it does not know", () => {
    const built = buildScriptRequest({ url: "http://x/", auth: { type: "digest" } }, options);
    expect(built.request.headers).toEqual([]);
    expect(new VariableScope([]).layers).toEqual([]);
  });
});
