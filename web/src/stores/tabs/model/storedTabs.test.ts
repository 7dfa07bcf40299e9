import { describe, expect, it } from "vitest";
import { restoreTabs, storedForm, type RestoreContext } from "./storedTabs";
import type { RequestTab } from "./tab";
import { isDirty } from "./tab";
import { docsTab, edited, environmentTab, folderTab, requestTab, targetTab } from "./testTabs";

const context: RestoreContext = {
  hasItem: (id) => ["item-kept", "f-kept"].includes(id),
  hasCollection: (id) => id === "c1",
  hasEnvironment: (id, isGlobal) => isGlobal || id === "env-kept",
  normaliseRequest: (data) => ({ method: "GET", url: "", ...(data as object) }),
  emptyRequest: () => ({ method: "GET", url: "" }),
};

const roundTrip = (tabs: Parameters<typeof storedForm>[0], activeId: string | null) =>
  restoreTabs(JSON.stringify(storedForm(tabs, activeId)), context);

describe("storedForm", () => {
  it("leaves out runner, mock, schedule and load tabs and tabs still loading", () => {
    const tabs = [
      requestTab("a", { itemId: "item-kept" }),
      requestTab("loading", { loading: true }),
      targetTab("run", "runner", null),
      targetTab("load", "load", "f1"),
      targetTab("sched", "schedule", null),
      { kind: "mock" as const, id: "mock", preview: false, name: "m", savedName: "m", collectionId: "c1" },
      docsTab("docs", "c1"),
    ];
    expect(storedForm(tabs, "run").tabs.map((t) => t.id)).toEqual(["a", "docs"]);
  });
});

describe("restoreTabs", () => {
  it("keeps a draft and its unsaved mark across the round trip", () => {
    const tab = edited(requestTab("a", { itemId: "item-kept", name: "Renamed" }));
    const restored = roundTrip([tab], "a");
    expect(restored.tabs[0]).toMatchObject({ id: "a", name: "Renamed", draft: tab.draft, itemId: "item-kept" });
    expect(isDirty(restored.tabs[0])).toBe(true);
    expect(restored.activeId).toBe("a");
  });

  it("turns a tab of a deleted request into an unsaved new request with its draft", () => {
    const tab = requestTab("a", { itemId: "item-gone", draft: { method: "PUT", url: "https://x.test" } });
    const [restored] = roundTrip([tab], "a").tabs as RequestTab[];
    expect(restored).toMatchObject({ itemId: null, collectionId: null, parentId: null, saved: { method: "GET", url: "" } });
    expect(restored.draft).toEqual({ method: "PUT", url: "https://x.test" });
    expect(isDirty(restored)).toBe(true);
  });

  it("takes the collection and parent from a request whose collection is gone", () => {
    const tab = requestTab("a", { itemId: null, collectionId: "gone", parentId: "p" });
    expect(roundTrip([tab], null).tabs[0]).toMatchObject({ collectionId: null, parentId: null });
  });

  it("keeps folder, docs and environment tabs only while their target exists", () => {
    const tabs = [
      folderTab("f1", "f-kept"),
      folderTab("f2", "f-gone"),
      docsTab("d1", "c1"),
      docsTab("d2", "gone"),
      environmentTab("e1", "env-kept"),
      environmentTab("e2", "env-gone"),
      environmentTab("g", "globals", true),
    ];
    const restored = roundTrip(tabs, "f2");
    expect(restored.tabs.map((t) => t.id)).toEqual(["f1", "d1", "e1", "g"]);
    expect(restored.tabs[1]).toMatchObject({ focus: null });
    // The stored active tab did not come back: the first one is active.
    expect(restored.activeId).toBe("f1");
  });

  const unreadable = [null, "", "not json", "[]", '{"tabs": 3}', '{"tabs": [1, {"id": 2}]}'];
  for (const text of unreadable) {
    it(`restores nothing from ${JSON.stringify(text)}`, () =>
      expect(restoreTabs(text, context)).toEqual({ tabs: [], activeId: null }));
  }
});
