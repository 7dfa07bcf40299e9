import { describe, expect, it } from "vitest";
import { runJob } from "./worker/run";
import { normalizeSendRequest } from "./worker/sendRequest";
import { testJob } from "./testJob";
import type { ScriptJob } from "./types";

const link = { log: () => {}, send: () => Promise.reject(new Error("no network")), ask: () => Promise.resolve(null) };
const run = (code: string, change: Partial<ScriptJob> = {}) => runJob(testJob([code], change), link);

describe("a script's changes to its request", () => {
  it("come back in the request document; what it did not touch stays as it was", async () => {
    const request = {
      method: "post",
      url: "https://api.test/users?page=1",
      headers: [{ key: "Accept", value: "text/plain", enabled: true }],
      body: { mode: "formdata", formdata: [{ key: "name", value: "ada", kind: "text", enabled: true }, { key: "photo", value: "", kind: "file", files: ["/tmp/a.png"], enabled: true }] },
      auth: { type: "inherit" },
    };
    const code = `pm.request.headers.upsert({ key: "accept", value: "application/json" });
      pm.request.addHeader("X-Trace: 7");
      pm.request.url.addQueryParams("limit=5");
      pm.request.body.formdata.add({ key: "age", value: 36 });`;
    const result = await run(code, { request });
    expect(result.request).toEqual({
      ...request,
      url: "https://api.test/users?page=1&limit=5",
      headers: [
        { key: "accept", value: "application/json", enabled: true },
        { key: "X-Trace", value: "7", enabled: true },
      ],
      body: {
        mode: "formdata",
        formdata: [
          { key: "name", value: "ada", kind: "text", enabled: true },
          { key: "age", value: "36", kind: "text", enabled: true },
          { key: "photo", value: "", kind: "file", files: ["/tmp/a.png"], enabled: true },
        ],
      },
    });
  });

  it("keeps the document's own text when nothing changed", async () => {
    const request = { method: "GET", url: "{{base}}/a b?x", headers: [], body: { mode: "none" } };
    expect((await run('pm.environment.set("url", pm.request.url.toString())', { request })).request).toEqual(request);
  });
});

describe("pm.sendRequest's request", () => {
  it.each([
    ["a text", "https://a.test/", { method: "GET", url: "https://a.test/", headers: [], body: null, auth: null }],
    [
      "urlencoded fields and basic auth",
      { url: "https://a.test/", method: "put", header: ["A: 1"], body: { mode: "urlencoded", urlencoded: [{ key: "k", value: 2 }] }, auth: { type: "basic", basic: [{ key: "username", value: "u" }, { key: "password", value: "p" }] } },
      { method: "PUT", url: "https://a.test/", headers: [{ key: "A", value: "1" }], body: { mode: "urlencoded", fields: [{ key: "k", value: "2" }] }, auth: { type: "basic", username: "u", password: "p" } },
    ],
    [
      "a raw body of an unknown language and an API key for the query",
      { url: "https://a.test/", body: { mode: "raw", raw: "x", options: { raw: { language: "yaml" } } }, auth: { type: "apikey", apikey: { key: "k", value: "v", in: "query" } } },
      { method: "GET", url: "https://a.test/", headers: [], body: { mode: "raw", raw: "x", language: "text" }, auth: { type: "apikey", key: "k", value: "v", in: "query" } },
    ],
  ])("from %s", (_label, given, expected) => {
    expect(normalizeSendRequest(given, () => {})).toEqual(expected);
  });

  it("leaves form files out and says so", () => {
    let dropped = 0;
    const request = normalizeSendRequest({ url: "https://a.test/", body: { mode: "formdata", formdata: [{ key: "a", value: "1" }, { key: "f", type: "file", src: "/x" }] } }, () => dropped++);
    expect(request.body).toEqual({ mode: "formdata", fields: [{ key: "a", value: "1" }] });
    expect(dropped).toBe(1);
  });
});

describe("the visualizer", () => {
  it.each([
    ['pm.visualizer.set("<b>{{name}}</b>", { name: "ada" })', { html: "<b>ada</b>", dataJson: '{"name":"ada"}' }],
    ['pm.visualizer.set("{{#each}}", {})', "error"],
    ['pm.visualizer.set("<i></i>"); pm.visualizer.clear()', null],
  ])("%s", async (code, expected) => {
    const { visualization } = await run(code);
    if (expected === "error") expect(visualization).toEqual({ error: expect.stringMatching(/each/) });
    else expect(visualization).toEqual(expected);
  });
});
