import { describe, expect, it } from "vitest";
import { isDirty, shortMethod } from "./tab";
import { docsTab, edited, requestTab, targetTab } from "./testTabs";

describe("isDirty", () => {
  const cases = [
    { name: "same draft and name", tab: requestTab("a"), dirty: false },
    { name: "another draft", tab: edited(requestTab("a")), dirty: true },
    { name: "another name", tab: requestTab("a", { name: "b" }), dirty: true },
    { name: "a loading tab", tab: edited(requestTab("a", { loading: true })), dirty: false },
    { name: "a runner tab", tab: { ...targetTab("r", "runner", null), name: "other" }, dirty: false },
    { name: "a docs tab", tab: { ...docsTab("d", "c1"), name: "other" }, dirty: false },
    // The JSON text decides: member order counts.
    { name: "members in another order", tab: requestTab("a", { draft: { url: "https://example.test", method: "GET" } }), dirty: true },
  ];
  for (const c of cases) it(c.name, () => expect(isDirty(c.tab)).toBe(c.dirty));
});

describe("shortMethod", () => {
  const cases = [
    ["GET", "GET"],
    ["DELETE", "DEL"],
    ["options", "OPT"],
    ["PROPFIND", "PROPF"],
    ["SEARCH", "SEARCH"],
    ["WS", "WS"],
  ];
  for (const [method, label] of cases) it(method, () => expect(shortMethod(method)).toBe(label));
});
