// `useTabs`: the open tabs in bar order, the active one, and each tab's response.
import { defineStore } from "../store";
import { isDirty, type Tab } from "./model/tab";
import type { StoredTabs } from "./model/storedTabs";
import { addTab, moveTab, removeTab, replaceTab } from "./model/tabList";
import { tabsMoved, tabsRemoved, tabsRenamed } from "./model/workspaceSync";

export interface TabsState {
  tabs: Tab[];
  activeId: string | null;
  responses: Record<string, unknown>;
  restored: boolean;
  // The tabs read at start; `restored` becomes true also when reading failed.
  restore(stored: StoredTabs): void;
  activate(id: string): void;
  add(tab: Tab): void;
  patch(id: string, change: Partial<Tab>): void;
  move(from: number, to: number): void;
  setResponse(id: string, response: unknown | null): void;
  close(id: string): void;
  tabsRenamed(kind: "item" | "collection", id: string, name: string): void;
  tabsRemoved(itemIds: string[], collectionId: string | null): void;
  tabsMoved(itemIds: string[], items: Record<string, { collectionId: string; parentId: string | null }>): void;
}

const withoutKeys = (map: Record<string, unknown>, ids: Set<string>) =>
  Object.fromEntries(Object.entries(map).filter(([id]) => !ids.has(id)));

export const useTabs = defineStore<TabsState>((set, get) => ({
  tabs: [],
  activeId: null,
  responses: {},
  restored: false,
  restore: (stored) => set({ ...stored, restored: true }),
  activate: (id) => {
    if (get().tabs.some((t) => t.id === id)) set({ activeId: id });
  },
  add(tab) {
    const { replacedId, ...list } = addTab(get(), tab);
    set({ ...list, responses: replacedId ? withoutKeys(get().responses, new Set([replacedId])) : get().responses });
  },
  patch: (id, change) => set({ tabs: replaceTab(get().tabs, id, (t) => ({ ...t, ...change }) as Tab) }),
  move: (from, to) => set({ tabs: moveTab(get().tabs, from, to) }),
  setResponse(id, response) {
    const responses = { ...get().responses };
    if (response === null) delete responses[id];
    else responses[id] = response;
    set({ responses });
  },
  close(id) {
    set({ ...removeTab(get(), id), responses: withoutKeys(get().responses, new Set([id])) });
  },
  tabsRenamed: (kind, id, name) => set({ tabs: tabsRenamed(get().tabs, kind, id, name) }),
  tabsRemoved(itemIds, collectionId) {
    const before = new Set(get().tabs.map((t) => t.id));
    const list = tabsRemoved(get(), new Set(itemIds), collectionId);
    for (const tab of list.tabs) before.delete(tab.id);
    set({ ...list, responses: withoutKeys(get().responses, before) });
  },
  tabsMoved: (itemIds, items) => set({ tabs: tabsMoved(get().tabs, new Set(itemIds), items) }),
}));

export const activeTab = (state: TabsState): Tab | null => state.tabs.find((t) => t.id === state.activeId) ?? null;
export { isDirty };
