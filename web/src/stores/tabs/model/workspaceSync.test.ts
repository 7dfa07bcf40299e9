import { describe, expect, it } from "vitest";
import type { Tab } from "./tab";
import { docsTab, edited, folderTab, requestTab, targetTab } from "./testTabs";
import { tabsMoved, tabsRemoved, tabsRenamed } from "./workspaceSync";

const names = (tabs: Tab[]) => tabs.map((t) => `${t.id}:${t.name}/${t.savedName}`);

describe("tabsRenamed", () => {
  const tabs: Tab[] = [
    requestTab("r", { itemId: "i1" }),
    requestTab("typed", { itemId: "i2", name: "mine", savedName: "old" }),
    folderTab("f", "fold"),
    targetTab("run", "runner", "fold"),
    targetTab("wholeRun", "runner", null),
    docsTab("docs", "c1"),
  ];
  it("renames the item's tab and follows only names the user left alone", () => {
    expect(names(tabsRenamed(tabs, "item", "i1", "New"))).toContain("r:New/New");
    expect(names(tabsRenamed(tabs, "item", "i2", "New"))).toContain("typed:mine/New");
  });
  it("renames a folder's runner tabs with the folder", () => {
    expect(names(tabsRenamed(tabs, "item", "fold", "F"))).toEqual(["r:r/r", "typed:mine/old", "f:F/F", "run:F/F", "wholeRun:wholeRun/wholeRun", "docs:docs/docs"]);
  });
  it("renames the collection's own tabs, not its requests' or folders' runner tabs", () => {
    expect(names(tabsRenamed(tabs, "collection", "c1", "C"))).toEqual(["r:r/r", "typed:mine/old", "f:f/f", "run:run/run", "wholeRun:C/C", "docs:C/C"]);
  });
});

describe("tabsRemoved", () => {
  const tabs: Tab[] = [
    requestTab("clean", { itemId: "i1" }),
    edited(requestTab("dirty", { itemId: "i2" })),
    requestTab("other", { itemId: "i3", collectionId: "c2" }),
    requestTab("new", { itemId: null, collectionId: "c1", parentId: "f1" }),
    folderTab("folder", "f1"),
    targetTab("run", "load", "f1"),
    docsTab("docs", "c1"),
  ];

  it("closes tabs of removed items and keeps an unsaved request as a new one", () => {
    const result = tabsRemoved({ tabs, activeId: "folder" }, new Set(["i1", "i2", "f1"]), null);
    expect(result.tabs.map((t) => t.id)).toEqual(["dirty", "other", "new", "docs"]);
    expect(result.tabs[0]).toMatchObject({ itemId: null, collectionId: null, parentId: null });
    expect(result.activeId).toBe("docs");
  });

  it("for a removed collection closes its other tabs and detaches its new requests", () => {
    const result = tabsRemoved({ tabs, activeId: "other" }, new Set(["i1", "i2", "f1"]), "c1");
    expect(result.tabs.map((t) => t.id)).toEqual(["dirty", "other", "new"]);
    expect(result.tabs[2]).toMatchObject({ itemId: null, collectionId: null, parentId: null });
    expect(result.activeId).toBe("other");
  });
});

describe("tabsMoved", () => {
  it("gives tabs of moved items their new collection and parent", () => {
    const tabs: Tab[] = [requestTab("r", { itemId: "i1" }), folderTab("f", "f1"), requestTab("stay", { itemId: "i9" })];
    const moved = tabsMoved(tabs, new Set(["f1", "i1"]), {
      i1: { collectionId: "c2", parentId: "f1" },
      f1: { collectionId: "c2", parentId: null },
      i9: { collectionId: "c1", parentId: null },
    });
    expect(moved.map((t) => ("collectionId" in t ? `${t.collectionId}/${"parentId" in t ? t.parentId : ""}` : ""))).toEqual([
      "c2/f1",
      "c2/null",
      "c1/null",
    ]);
  });
});
