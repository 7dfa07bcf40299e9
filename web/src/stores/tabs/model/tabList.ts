// The open tabs in bar order and which one is active: pure changes of that pair.
import { isDirty, type Tab } from "./tab";

export interface TabList {
  tabs: Tab[];
  activeId: string | null;
}

// A preview tab replaces, in place, the first preview tab without unsaved
// changes; any other tab goes right after the active one. Also answers the
// replaced tab's id, whose response goes with it.
export function addTab(list: TabList, tab: Tab): TabList & { replacedId: string | null } {
  if (tab.preview) {
    const at = list.tabs.findIndex((t) => t.preview && !isDirty(t));
    if (at >= 0) {
      const tabs = [...list.tabs];
      const replacedId = tabs[at].id;
      tabs[at] = tab;
      return { tabs, activeId: tab.id, replacedId };
    }
  }
  const active = list.tabs.findIndex((t) => t.id === list.activeId);
  const at = active >= 0 ? active + 1 : list.tabs.length;
  return { tabs: [...list.tabs.slice(0, at), tab, ...list.tabs.slice(at)], activeId: tab.id, replacedId: null };
}

// Closing the active tab activates the tab now at its index, else the last one.
export function removeTab(list: TabList, id: string): TabList {
  const at = list.tabs.findIndex((t) => t.id === id);
  if (at < 0) return list;
  const tabs = list.tabs.filter((t) => t.id !== id);
  if (list.activeId !== id) return { tabs, activeId: list.activeId };
  const next = tabs[at] ?? tabs[tabs.length - 1];
  return { tabs, activeId: next?.id ?? null };
}

export function moveTab(tabs: Tab[], from: number, to: number): Tab[] {
  if (from === to || from < 0 || from >= tabs.length || to < 0 || to >= tabs.length) return tabs;
  const moved = [...tabs];
  const [tab] = moved.splice(from, 1);
  moved.splice(to, 0, tab);
  return moved;
}

export function replaceTab(tabs: Tab[], id: string, change: (tab: Tab) => Tab): Tab[] {
  return tabs.map((t) => (t.id === id ? change(t) : t));
}
