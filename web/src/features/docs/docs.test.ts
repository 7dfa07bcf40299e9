import { describe, expect, it } from "vitest";
import type { FolderRecord, RequestRecord } from "../../core/contract";
import { documentHtml, highlightJson } from "./html";
import { documentMarkdown, escapeText, fenced, inlineCode, table } from "./markdown";
import { exampleCode } from "./exampleRequest";
import { buildDocument, maskedUrl, sectionId, type DocRequest, type DocSource } from "./model";
import { normaliseRequestDocument } from "../../requests/document";
import type { AuthLink } from "../../requests/auth";

const markdown = { render: (text: string) => `<p>${text}</p>`, renderInline: (text: string) => text };
const request = (id: string, parentId: string | null, data: Record<string, unknown>, name = id): RequestRecord => ({ id, collectionId: "c", parentId, name, data: data as RequestRecord["data"] });
const folder = (id: string, parentId: string | null, data: Record<string, unknown> = {}): FolderRecord => ({ id, collectionId: "c", parentId, name: id, data: data as FolderRecord["data"] });

function source(requests: RequestRecord[], folders: FolderRecord[] = [], collectionData: Record<string, unknown> = {}): DocSource {
  const children: Record<string, string[]> = {};
  for (const row of [...folders, ...requests]) (children[row.parentId ?? "c:c"] ??= []).push(row.id);
  return { collection: { id: "c", name: "Shop", data: collectionData }, children, requests, folders, examples: {} };
}
const only = (data: Record<string, unknown>, collectionData: Record<string, unknown> = {}) => buildDocument(source([request("r", null, data)], [], collectionData)).items[0] as DocRequest;

describe("the documentation's document", () => {
  it("masks secret values typed in header rows and query values, and keeps references", () => {
    const built = only({
      method: "get",
      url: "https://api.test/x?api_key=abc123&page=2&token={{token}}",
      headers: [
        { key: "Authorization", value: "Bearer abc", enabled: true },
        { key: "X-Api-Key", value: "{{key}}", enabled: true },
        { key: "Accept", value: "application/json", enabled: true },
        { key: "Cookie", value: "sid=1", enabled: false },
      ],
      params: [
        { key: "api_key", value: "abc123", enabled: true },
        { key: "page", value: "2", enabled: true },
      ],
    });
    expect(built.method).toBe("GET");
    expect(built.url).toBe("https://api.test/x?api_key=<secret>&page=2&token={{token}}");
    expect(built.headers.map((row) => row.value)).toEqual(["<secret>", "{{key}}", "application/json"]);
    expect(built.params.map((row) => row.value)).toEqual(["<secret>", "2"]);
    const text = documentMarkdown(buildDocument(source([request("r", null, { url: "https://a.test/?password=hunter2", headers: [{ key: "Authorization", value: "Basic dXNlcjpwYXNz" }] })])));
    expect(text).not.toMatch(/hunter2|dXNlcjpwYXNz/);
  });

  it.each([
    ["a GET body it does not send", { method: "GET", body: { mode: "raw", raw: "{}" } }, null],
    ["a POST body", { method: "POST", body: { mode: "raw", raw: "{}", language: "json" } }, { kind: "raw", language: "json", text: "{}" }],
    ["form data files by their names", { method: "POST", body: { mode: "formdata", formdata: [{ key: "f", kind: "file", files: ["/tmp/a.png", "C:\\b.txt"], enabled: true, value: "" }, { key: "", value: "x" }] } }, { kind: "fields", mode: "formdata", fields: [{ key: "f", value: "a.png, b.txt", description: "", file: true }] }],
    ["a binary file", { method: "PUT", body: { mode: "file", file: "/home/me/data.bin" } }, { kind: "file", name: "data.bin" }],
    ["a WebSocket request", { protocol: "websocket", url: "ws://x", messages: [{ name: "hi", format: "json", body: "{}" }], body: { mode: "raw", raw: "x" } }, null],
  ])("gives %s", (_case, data, body) => {
    expect(only(data).body).toEqual(body);
  });

  it("tells where an inherited auth comes from, and shows none only when the collection has its own", () => {
    const doc = buildDocument(source([request("a", "f", { auth: { type: "inherit" } }), request("b", null, { auth: { type: "none" } })], [folder("f", null, { auth: { type: "basic" } })], { auth: { type: "bearer" } }));
    const [folderItem, plain] = doc.items as [{ items: DocRequest[] }, DocRequest];
    expect(folderItem.items[0].auth).toEqual({ label: "Basic auth", from: "inherited from folder “f”" });
    expect(plain.auth?.label).toBe("No auth");
    expect(only({ auth: { type: "none" } }).auth).toBeNull();
    expect(only({ auth: { type: "inherit" } }, { auth: { type: "bearer" } }).auth).toEqual({ label: "Bearer token", from: "inherited from the collection" });
    expect(doc.auth).toEqual({ label: "Bearer token" });
  });

  it("heads a folder seven levels deep at level 6, in HTML and in Markdown", () => {
    const folders = Array.from({ length: 7 }, (_, at) => folder(`f${at}`, at === 0 ? null : `f${at - 1}`));
    const doc = buildDocument(source([request("deep", "f6", { method: "GET", url: "https://x.test" })], folders));
    expect(doc.requests).toBe(1);
    expect(documentMarkdown(doc)).toContain("\n\n###### f6\n\n###### GET deep\n\n");
    expect(documentHtml(doc, { interactive: false, markdown })).toContain('<h6><span class="doc-method m-get">GET</span> deep</h6>');
  });
});

describe("the documentation's Markdown", () => {
  it.each([
    ["a `b`", "`` a `b` ``"],
    ["plain", "`plain`"],
    ["`x", "`` `x ``"],
    ["two\nlines", "`two lines`"],
  ])("writes %j as inline code %j", (text, code) => {
    expect(inlineCode(text)).toBe(code);
  });

  it("escapes running text, fences around backticks and writes tables with pipes escaped", () => {
    expect(escapeText("a_b *c* [d]\n  <e> #f \\")).toBe("a\\_b \\*c\\* \\[d\\] \\<e\\> \\#f \\\\");
    expect(fenced("x ```` y\n", "js")).toBe("`````js\nx ```` y\n`````");
    expect(table([{ key: "a|b", value: "", description: "", file: false }, { key: "f", value: "x.png", description: "the\nfile", file: true }])).toBe(
      "| Key | Value | Description |\n| --- | --- | --- |\n| `a\\|b` |  |  |\n| `f` | `x.png` (File) | the file |",
    );
  });

  it("ends with a line break and says when there is nothing", () => {
    expect(documentMarkdown(buildDocument(source([])))).toBe("# Shop\n\n0 requests\n\nThere are no requests in this collection yet.\n");
  });
});

describe("the documentation's HTML", () => {
  it("cuts a long body in the tab only, and escapes what it shows", () => {
    const long = "<" + "x".repeat(70_000);
    const doc = buildDocument(source([request("r 1!", null, { method: "POST", name: "<b>", body: { mode: "raw", raw: long, language: "text" } }, "<b>")]));
    const tab = documentHtml(doc, { interactive: true, markdown });
    const saved = documentHtml(doc, { interactive: false, markdown });
    expect(tab).toContain("Only the start is shown: the body is 68.4 KB.");
    expect(tab).toContain('data-open="r 1!"');
    expect(saved).not.toContain("Only the start is shown");
    expect(saved).toContain("x".repeat(69_999));
    expect(saved).not.toContain("<b>");
    expect(saved).toContain(`id="${sectionId("r 1!")}"`);
    expect(sectionId("r 1!")).toBe("doc-r1");
  });

  it("marks JSON keys, strings, literals and numbers", () => {
    expect(highlightJson('{"a": "<b>", "n": -1.5e3, "t": true}').replace(/&quot;/g, "'")).toBe(
      "{<span class=\"json-key\">'a'</span>: <span class=\"json-string\">'&lt;b&gt;'</span>, <span class=\"json-key\">'n'</span>: <span class=\"json-number\">-1.5e3</span>, <span class=\"json-key\">'t'</span>: <span class=\"json-literal\">true</span>}",
    );
  });

  it("keeps a URL without a query as it is", () => {
    expect(maskedUrl("https://a.test/p#x")).toBe("https://a.test/p#x");
    expect(maskedUrl("https://a.test/?secret=1#h")).toBe("https://a.test/?secret=<secret>#h");
  });
});

describe("the documentation's example request", () => {
  const lines = { id: "lines", label: "Lines", syntax: "text", generate: (built: { request: { method: string; url: string; headers: { key: string; value: string }[] } }) => [`${built.request.method} ${built.request.url}`, ...built.request.headers.map((h) => `${h.key}: ${h.value}`)].join("\n") };
  const code = (data: Record<string, unknown>, chain: AuthLink[] = []) => exampleCode(normaliseRequestDocument(data), chain, lines as never);

  it.each([
    ["a bearer token typed in place", { auth: { type: "bearer", bearerToken: "abc" } }, "Authorization: Bearer <token>"],
    ["a bearer token by reference", { auth: { type: "bearer", bearerToken: "{{token}}" } }, "Authorization: Bearer {{token}}"],
    ["basic auth", { auth: { type: "basic", basicUsername: "u", basicPassword: "p" } }, "Authorization: Basic <username:password in Base64>"],
    ["an API key header", { auth: { type: "apikey", apikeyKey: "X-Key", apikeyValue: "k1", apikeyIn: "header" } }, "X-Key: <API key>"],
    ["a secret header typed in place", { headers: [{ key: "X-Api-Key", value: "typed", enabled: true }] }, "X-Api-Key: <secret>"],
  ])("writes %s", (_case, data, line) => {
    const text = code({ method: "GET", url: "https://a.test/x", ...data });
    expect(text.split("\n")).toContain(line);
    expect(text).not.toMatch(/abc|k1|typed|dTpw/);
  });

  it("puts an API key in the query, path variables into the URL, and adds no header the request has", () => {
    const text = code({ method: "GET", url: "https://a.test/users/:id?x=1", pathVariables: [{ key: "id", value: "42" }], headers: [{ key: "authorization", value: "{{mine}}", enabled: true }], auth: { type: "apikey", apikeyKey: "key", apikeyValue: "{{k}}", apikeyIn: "query" } });
    expect(text.split("\n")[0]).toBe("GET https://a.test/users/42?x=1&key={{k}}");
    const inherited = code({ method: "GET", url: "https://a.test/", headers: [{ key: "Authorization", value: "{{mine}}", enabled: true }] }, [{ kind: "collection", id: "c", name: "C", auth: { type: "bearer", bearerToken: "t" } }]);
    expect(code({ method: "GET", url: "{{baseUrl}}/x" }).split("\n")[0]).toBe("GET {{baseUrl}}/x");
    expect(inherited.split("\n").filter((line) => /^authorization/i.test(line))).toEqual(["Authorization: {{mine}}"]);
  });
});
