// The tabs as kept in kv "tabs", and how they come back at start.
import type { RequestData } from "../../../core/contract";
import type { RequestTab, Tab } from "./tab";

export interface StoredTabs {
  tabs: Tab[];
  activeId: string | null;
}

const notKept = new Set<Tab["kind"]>(["runner", "mock", "schedule", "load"]);

export function storedForm(tabs: Tab[], activeId: string | null): StoredTabs {
  return {
    tabs: tabs.filter((t) => !notKept.has(t.kind) && !(t.kind === "request" && t.loading)),
    activeId,
  };
}

// What restoring needs to know of the workspace.
export interface RestoreContext {
  hasItem(id: string): boolean;
  hasCollection(id: string): boolean;
  hasEnvironment(id: string, isGlobal: boolean): boolean;
  normaliseRequest(data: unknown): RequestData;
  emptyRequest(): RequestData;
}

const isObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

function looksLikeTab(value: unknown): value is Tab {
  return isObject(value) && typeof value.id === "string" && typeof value.kind === "string" && typeof value.name === "string";
}

function restoreRequest(tab: RequestTab, context: RestoreContext): RequestTab {
  const draft = context.normaliseRequest(tab.draft);
  const base = { ...tab, loading: false, draft, savedName: tab.savedName ?? tab.name };
  if (tab.itemId !== null && !context.hasItem(tab.itemId)) {
    return { ...base, itemId: null, collectionId: null, parentId: null, saved: context.emptyRequest() };
  }
  const saved = context.normaliseRequest(tab.saved);
  if (tab.collectionId !== null && !context.hasCollection(tab.collectionId)) {
    return { ...base, saved, collectionId: null, parentId: null };
  }
  return { ...base, saved };
}

function restoreTab(tab: Tab, context: RestoreContext): Tab | null {
  switch (tab.kind) {
    case "request":
      return restoreRequest(tab, context);
    case "folder":
      return context.hasItem(tab.itemId) ? tab : null;
    case "collection":
      return context.hasCollection(tab.collectionId) ? tab : null;
    case "docs":
      return context.hasCollection(tab.collectionId) ? { ...tab, focus: null } : null;
    case "environment":
      return context.hasEnvironment(tab.envId, tab.isGlobal) ? tab : null;
    default:
      return null;
  }
}

function readJson(text: string | null): unknown {
  try {
    return text === null ? null : JSON.parse(text);
  } catch {
    return null;
  }
}

// A value that does not read gives no tabs; each stored tab is judged on its own.
export function restoreTabs(text: string | null, context: RestoreContext): StoredTabs {
  const stored = readJson(text);
  if (!isObject(stored) || !Array.isArray(stored.tabs)) return { tabs: [], activeId: null };
  const tabs: Tab[] = [];
  const ids = new Set<string>();
  for (const value of stored.tabs) {
    if (!looksLikeTab(value) || ids.has(value.id)) continue;
    const tab = restoreTab(value, context);
    if (tab) {
      tabs.push(tab);
      ids.add(tab.id);
    }
  }
  const activeId = typeof stored.activeId === "string" && ids.has(stored.activeId) ? stored.activeId : (tabs[0]?.id ?? null);
  return { tabs, activeId };
}
