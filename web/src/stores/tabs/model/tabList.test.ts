import { describe, expect, it } from "vitest";
import { addTab, moveTab, removeTab, type TabList } from "./tabList";
import { edited, requestTab } from "./testTabs";

const ids = (list: TabList) => list.tabs.map((t) => t.id);

describe("addTab", () => {
  it("opening three requests with single clicks leaves one preview tab showing the last", () => {
    let list: TabList = { tabs: [], activeId: null };
    for (const id of ["one", "two", "three"]) list = addTab(list, requestTab(id, { preview: true }));
    expect(ids(list)).toEqual(["three"]);
    expect(list.activeId).toBe("three");
  });

  it("an edited preview tab is kept and the next preview goes after the active tab", () => {
    let list: TabList = { tabs: [], activeId: null };
    list = addTab(list, requestTab("one", { preview: true }));
    list = addTab(list, requestTab("two", { preview: true }));
    list = { ...list, tabs: list.tabs.map((t) => (t.kind === "request" ? edited(t) : t)) };
    const next = addTab(list, requestTab("three", { preview: true }));
    expect(ids(next)).toEqual(["two", "three"]);
    expect(next.replacedId).toBeNull();
  });

  it("a pinned tab goes right after the active one, or at the end when none is active", () => {
    const list: TabList = { tabs: [requestTab("a"), requestTab("b"), requestTab("c")], activeId: "a" };
    expect(ids(addTab(list, requestTab("new")))).toEqual(["a", "new", "b", "c"]);
    expect(ids(addTab({ ...list, activeId: null }, requestTab("new")))).toEqual(["a", "b", "c", "new"]);
  });

  it("a preview replaces the first clean preview in place and names it", () => {
    const list: TabList = { tabs: [requestTab("a"), requestTab("p", { preview: true }), requestTab("b")], activeId: "b" };
    const next = addTab(list, requestTab("q", { preview: true }));
    expect(ids(next)).toEqual(["a", "q", "b"]);
    expect(next.replacedId).toBe("p");
  });
});

describe("removeTab", () => {
  const list: TabList = { tabs: [requestTab("a"), requestTab("b"), requestTab("c")], activeId: "b" };
  const cases = [
    { close: "b", active: "b", tabs: ["a", "c"], next: "c" },
    { close: "c", active: "c", tabs: ["a", "b"], next: "b" },
    { close: "a", active: "b", tabs: ["b", "c"], next: "b" },
    { close: "x", active: "b", tabs: ["a", "b", "c"], next: "b" },
  ];
  for (const c of cases) {
    it(`closing ${c.close} while ${c.active} is active`, () => {
      const next = removeTab({ ...list, activeId: c.active }, c.close);
      expect(ids(next)).toEqual(c.tabs);
      expect(next.activeId).toBe(c.next);
    });
  }
  it("closing the only tab leaves none active", () =>
    expect(removeTab({ tabs: [requestTab("a")], activeId: "a" }, "a")).toEqual({ tabs: [], activeId: null }));
});

describe("moveTab", () => {
  const tabs = [requestTab("a"), requestTab("b"), requestTab("c")];
  const cases = [
    { from: 0, to: 2, order: ["b", "c", "a"] },
    { from: 2, to: 0, order: ["c", "a", "b"] },
    { from: 1, to: 5, order: ["a", "b", "c"] },
  ];
  for (const c of cases) it(`${c.from} to ${c.to}`, () => expect(moveTab(tabs, c.from, c.to).map((t) => t.id)).toEqual(c.order));
});
