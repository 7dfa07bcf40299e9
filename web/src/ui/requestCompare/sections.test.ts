import { describe, expect, it } from "vitest";
import type { RequestData } from "../../core/contract";
import { diffLines } from "./lines";
import { compareSections } from "./sections";

const request = (extra: Partial<RequestData> = {}): RequestData => ({
  method: "GET",
  url: "https://api.test/users",
  params: [],
  headers: [{ key: "Accept", value: "application/json", enabled: true }],
  body: { mode: "none" },
  auth: { type: "inherit" },
  scripts: { prerequest: "", test: "" },
  settings: {},
  description: "",
  ...extra,
});

const differing = (left: RequestData, right: RequestData) => compareSections(left, right, false).filter((section) => !section.same).map((section) => section.id);

describe("comparing two requests", () => {
  it.each([
    ["nothing but the place", request(), request(), []],
    ["the URL, trimmed", request({ url: " https://api.test/users " }), request(), []],
    ["the method", request(), request({ method: "POST" }), ["url"]],
    [
      "raw JSON bodies in another key order and spacing",
      request({ body: { mode: "raw", language: "json", raw: '{"a":1,"b":[1,2]}' } }),
      request({ body: { mode: "raw", language: "json", raw: '{\n  "b": [1, 2],\n    "a": 1\n}' } }),
      [],
    ],
    ["raw bodies with other values", request({ body: { mode: "raw", language: "json", raw: '{"a":1}' } }), request({ body: { mode: "raw", language: "json", raw: '{"a":2}' } }), ["body"]],
    ["a disabled header", request(), request({ headers: [{ key: "Accept", value: "application/json", enabled: false }] }), ["headers"]],
    ["a setting", request(), request({ settings: { followRedirects: false } }), ["settings"]],
    ["the pre-request script, as the core keeps it", request(), request({ scripts: { prerequest: "pm.info", test: "" } }), ["prerequest"]],
  ])("differs in %s: %j", (_case, left, right, parts) => {
    expect(differing(left, right)).toEqual(parts);
  });

  it("leaves out the parts empty on both sides", () => {
    expect(compareSections(request(), request(), false).map((section) => section.id)).toEqual(["url", "headers"]);
  });

  it("shows the type of an auth that is only on one side, and its token masked", () => {
    const auth = compareSections(request(), request({ auth: { type: "bearer", bearerToken: "t0k" } }), false).find((section) => section.id === "auth");
    expect(auth?.same).toBe(false);
    expect(auth?.views[0]).toMatchObject({ kind: "rows", rows: [{ key: "Type", left: "inherit", right: "bearer" }, { key: "Token", left: "—", right: "••••", differs: true }] });
  });

  it("marks the header rows that differ and writes a disabled value with (off)", () => {
    const headers = compareSections(request(), request({ headers: [{ key: "Accept", value: "text/html", enabled: false }, { key: "X-Id", value: "1" }] }), false).find((s) => s.id === "headers");
    expect(headers?.views[0]).toMatchObject({
      rows: [
        { key: "Accept", left: "application/json", right: "text/html (off)", differs: true },
        { key: "X-Id", left: "—", right: "1", differs: true },
      ],
    });
  });

  it("counts saved examples as the caller says they differ", () => {
    const examples = compareSections(request({ examples: 2 }), request({ examples: 2 }), true).find((s) => s.id === "examples");
    expect(examples).toMatchObject({ same: false, views: [{ note: "As many in both, but their contents differ." }] });
  });
});

describe("credentials in a comparison", () => {
  const section = (left: RequestData, right: RequestData, id: string) => compareSections(left, right, false).find((found) => found.id === id);
  const shown = (view: unknown) => JSON.stringify(view);

  it("masks secret values but still counts them as different", () => {
    const cases: [string, RequestData, RequestData][] = [
      ["headers", request({ headers: [{ key: "X-Api-Key", value: "one" }] }), request({ headers: [{ key: "X-Api-Key", value: "two" }] })],
      ["auth", request({ auth: { type: "basic", basicUsername: "ada", basicPassword: "pw-one" } }), request({ auth: { type: "basic", basicUsername: "ada", basicPassword: "pw-two" } })],
      ["params", request({ params: [{ key: "access_token", value: "one" }] }), request({ params: [{ key: "access_token", value: "two" }] })],
      ["url", request({ url: "https://api.test/u?api_key=one" }), request({ url: "https://api.test/u?api_key=two" })],
      ["body", request({ body: { mode: "raw", language: "json", raw: '{"password":"one"}' } }), request({ body: { mode: "raw", language: "json", raw: '{"password":"two"}' } })],
      ["body", request({ body: { mode: "urlencoded", urlencoded: [{ key: "client_secret", value: "one" }] } }), request({ body: { mode: "urlencoded", urlencoded: [{ key: "client_secret", value: "two" }] } })],
    ];
    for (const [id, left, right] of cases) {
      const found = section(left, right, id);
      expect(found?.same, id).toBe(false);
      expect(shown(found?.views), id).not.toMatch(/one|two/);
      expect(shown(found?.views), id).toContain("••••");
    }
  });

  it("shows the lines of a secret that differs as one left and one right line", () => {
    const url = section(request({ url: "https://api.test/u?token=one&q=1" }), request({ url: "https://api.test/u?token=two&q=1" }), "url");
    expect(url?.views[0]).toMatchObject({
      lines: [
        { mark: "−", text: "GET https://api.test/u?token=••••&q=1" },
        { mark: "+", text: "GET https://api.test/u?token=••••&q=1" },
      ],
    });
  });

  it("shows a plain header and the user name as they are", () => {
    const headers = section(request(), request({ headers: [{ key: "Accept", value: "text/html" }] }), "headers");
    expect(shown(headers?.views)).toContain("text/html");
    const auth = section(request(), request({ auth: { type: "basic", basicUsername: "ada", basicPassword: "" } }), "auth");
    expect(auth?.views[0]).toMatchObject({ rows: [{}, { key: "Username", right: "ada" }, { key: "Password", right: "" }] });
  });
});

describe("the line comparison", () => {
  it("keeps common lines and marks the others", () => {
    expect(diffLines("a\nb\nc\nd", "a\nc\nx\nd")).toEqual([
      { mark: " ", text: "a" },
      { mark: "−", text: "b" },
      { mark: " ", text: "c" },
      { mark: "+", text: "x" },
      { mark: " ", text: "d" },
    ]);
  });

  it("gives all left lines, then all right ones, when the middle is too large to match", () => {
    // Every other line changed: a matching would keep the even ones.
    const left = Array.from({ length: 2100 }, (_, i) => `l${i}`);
    const right = left.map((line, i) => (i % 2 ? `r${i}` : line));
    const lines = diffLines(left.join("\n"), right.join("\n"));
    expect(lines[0]).toEqual({ mark: " ", text: "l0" });
    expect(lines.slice(1, 2100).every((line) => line.mark === "−")).toBe(true);
    expect(lines.slice(2100).every((line) => line.mark === "+")).toBe(true);
    expect(lines).toHaveLength(1 + 2099 + 2099);
  });
});
