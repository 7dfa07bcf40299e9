import { describe, expect, it } from "vitest";
import type { CodeRequest } from "./codeRequest";
import { codeLanguages, languageById } from "./languages";

const request = (change: Partial<CodeRequest> = {}): CodeRequest => ({
  method: "GET",
  url: "https://api.example.test/items",
  headers: [],
  body: { kind: "none" },
  followRedirects: false,
  insecure: false,
  ...change,
});

const code = (id: string, change: Partial<CodeRequest> = {}) => languageById(id).generate(request(change));
const form: Partial<CodeRequest> = {
  method: "POST",
  headers: [{ key: "Content-Type", value: "multipart/form-data" }, { key: "X-Id", value: "7" }],
  body: { kind: "multipart", parts: [{ name: "a", value: "1" }, { name: "f", filePath: "C:\\docs\\report.pdf" }] },
};

describe("cURL", () => {
  it.each([
    ["a GET with a body names its method", { body: { kind: "text", text: "x" } }, "curl --request GET 'https://api.example.test/items' \\\n  --data-raw 'x'"],
    ["a POST with a body does not", { method: "POST", body: { kind: "text", text: "it's" } }, "curl 'https://api.example.test/items' \\\n  --data-raw 'it'\\''s'"],
    ["a HEAD is --head", { method: "HEAD" }, "curl --head 'https://api.example.test/items'"],
    ["a bracket in the URL adds --globoff", { url: "https://x.test/a[1]", followRedirects: true, insecure: true }, "curl --location --insecure --globoff 'https://x.test/a[1]'"],
    ["an empty header value ends in ;", { headers: [{ key: "X-Empty", value: "" }] }, "curl 'https://api.example.test/items' \\\n  --header 'X-Empty;'"],
  ] as const)("%s", (_name, change, expected) => {
    expect(code("curl", change as Partial<CodeRequest>)).toBe(expected);
  });

  it("writes form parts as strings and files", () => {
    expect(code("curl", form)).toBe(
      "curl 'https://api.example.test/items' \\\n  --header 'Content-Type: multipart/form-data' \\\n  --header 'X-Id: 7' \\\n  --form-string 'a=1' \\\n  --form 'f=@\"C:\\docs\\report.pdf\"'",
    );
  });
});

describe("the other generators", () => {
  it.each(codeLanguages.filter((language) => language.id !== "curl").map((language) => [language.id]))("%s leaves the form's Content-Type to its library", (id) => {
    const text = code(id, form);
    expect(text).not.toMatch(/multipart\/form-data"|'multipart\/form-data'/);
    expect(text).toContain("report.pdf");
    expect(text).toContain("X-Id");
  });

  it("OkHttp sends no body with a GET and says why", () => {
    const text = code("okhttp", { body: { kind: "text", text: "x" } });
    expect(text).toContain("// OkHttp only accepts GET and HEAD without a request body. Use Java HttpClient to send the body.");
    expect(text).toContain('.method("GET", null)');
  });

  it("HTTPie writes headers without a blank and a file body as input", () => {
    expect(code("httpie", { method: "PUT", headers: [{ key: "A", value: "b c" }], body: { kind: "file", path: "/tmp/x y" } })).toBe(
      "http \\\n  PUT \\\n  'https://api.example.test/items' \\\n  'A:b c' \\\n  < '/tmp/x y'",
    );
  });

  it("Go reads a text body from a raw string unless it has a back quote", () => {
    expect(code("go", { method: "POST", body: { kind: "text", text: "a\"b" } })).toContain("strings.NewReader(`a\"b`)");
    expect(code("go", { method: "POST", body: { kind: "text", text: "a`b" } })).toContain('strings.NewReader("a`b")');
    expect(code("go", { insecure: true })).toContain('\t"crypto/tls"');
  });

  it("PHP groups repeated headers and escapes quotes", () => {
    const text = code("php", { headers: [{ key: "X-A", value: "1" }, { key: "x-a", value: "it's" }] });
    expect(text).toContain("        'X-A' => ['1', 'it\\'s'],");
    expect(text).toContain("    'allow_redirects' => false,");
  });

  it("C# puts content headers on the content", () => {
    const text = code("csharp", { headers: [{ key: "Content-Type", value: "text/plain" }, { key: "Accept", value: "*/*" }] });
    expect(text).toContain("request.Content = new ByteArrayContent(Array.Empty<byte>());");
    expect(text).toContain('request.Content.Headers.TryAddWithoutValidation("Content-Type", "text/plain");');
    expect(text).toContain('request.Headers.TryAddWithoutValidation("Accept", "*/*");');
  });

  it("axios writes a JSON body as its value", () => {
    const text = code("axios", { method: "POST", headers: [{ key: "Content-Type", value: "application/json" }], body: { kind: "text", text: '{"a":[1]}' } });
    expect(text).toContain('  data: {\n    "a": [\n      1\n    ]\n  },');
    expect(text).toContain("  maxRedirects: 0,");
  });

  it("an unknown language is the first one", () => {
    expect(languageById("cobol").id).toBe("curl");
  });
});
