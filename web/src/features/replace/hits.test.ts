import { describe, expect, it } from "vitest";
import { findHits, indexTargets, replacedDocument, type Target } from "./hits";
import { buildPattern } from "./pattern";
import { replacements } from "./writing";

const request: Target = {
  kind: "request",
  id: "r1",
  name: "Get",
  place: "API",
  doc: {
    method: "GET",
    url: "https://old.example/users?page=1",
    params: [{ key: "page", value: "1", enabled: true, description: "the page" }, { key: "debug", value: "old", enabled: false }],
    headers: [{ key: "X-Host", value: "old.example" }],
    auth: { type: "basic", basicUsername: "old", basicPassword: "old-secret" },
  },
};
const environment: Target = {
  kind: "environment",
  id: "e1",
  name: "Dev",
  place: "Environment",
  doc: [{ key: "oldKey", value: "old", enabled: true, secret: true }, { key: "host", value: "old.example", enabled: true }],
};

const search = (find: string, template = "") => {
  const pattern = buildPattern(find, { matchCase: false, regex: false });
  if (!pattern?.ok) throw new Error("no pattern");
  return findHits(indexTargets([request, environment]), pattern, template);
};

describe("hits", () => {
  it("finds the url, a disabled query row, headers, the user name and variable keys, never a password or a secret value", () => {
    const places = search("old").flatMap((group) => group.hits.map((hit) => `${group.key}|${hit.field.path.join(".")}`));
    expect(places).toEqual([
      "request:r1|url",
      "request:r1|params.1.value",
      "request:r1|headers.0.value",
      "request:r1|auth.basicUsername",
      "environment:e1|0.key",
      "environment:e1|1.value",
    ]);
  });

  it("keeps unticked matches and rebuilds the query rows from a new URL", () => {
    const groups = search("page", "p");
    const result = replacements(groups, (hit) => hit.field.path[0] === "url", new Set());
    expect(result.matches).toBe(1);
    const doc = result.written[0].doc as { url: string; params: { key: string; description?: string; enabled: boolean }[] };
    expect(doc.url).toBe("https://old.example/users?p=1");
    expect(doc.params.map((row) => [row.key, row.enabled, row.description])).toEqual([
      ["p", true, "the page"],
      ["debug", false, undefined],
    ]);
  });

  it("finds a saved WebSocket message by its body, after the auth and before the scripts, and writes it back", () => {
    const socket: Target = {
      kind: "request",
      id: "w1",
      name: "Feed",
      place: "API",
      doc: {
        method: "WS",
        url: "wss://old.example/feed",
        auth: { type: "bearer", bearerToken: "old-token" },
        messages: [{ name: "hello", format: "json", body: '{"host":"old.example"}' }, null, { name: "empty", format: "text", body: "" }],
        scripts: { prerequest: "// old", test: "" },
      },
    };
    const pattern = buildPattern("old", { matchCase: false, regex: false });
    if (!pattern?.ok) throw new Error("no pattern");
    const [group] = findHits(indexTargets([socket]), pattern, "new");
    expect(group.hits.map((hit) => [hit.field.path.join("."), hit.field.area, hit.field.key])).toEqual([
      ["url", "url", undefined],
      ["auth.bearerToken", "bearerToken", undefined],
      ["messages.0.body", "message", "hello"],
      ["scripts.prerequest", "prerequest", undefined],
    ]);
    const written = replacedDocument(group, (hit) => hit.field.area === "message")?.doc as { messages: { body: string }[]; url: string };
    expect(written.messages[0].body).toBe('{"host":"new.example"}');
    expect(written.url).toBe("wss://old.example/feed");
  });

  it("writes nothing for a group with no change and skips blocked targets", () => {
    const groups = search("old.example", "old.example");
    expect(replacedDocument(groups[0], () => true)).toBeNull();
    expect(replacements(search("old", "new"), () => true, new Set(["request:r1"])).written.map((entry) => entry.target.id)).toEqual(["e1"]);
  });
});
