// Keeping open tabs in step with renames, deletions and moves in the workspace.
import { isDirty, type Tab } from "./tab";
import { removeTab, type TabList } from "./tabList";

const followsName = (tab: Tab, name: string): Tab =>
  ({ ...tab, savedName: name, name: tab.name === tab.savedName ? name : tab.name }) as Tab;

function namedAfter(tab: Tab, kind: "item" | "collection", id: string): boolean {
  const wholeCollection = (t: Tab) => "folderId" in t && t.folderId === null;
  if (kind === "item") {
    if (tab.kind === "request" || tab.kind === "folder") return tab.itemId === id;
    return (tab.kind === "runner" || tab.kind === "schedule" || tab.kind === "load") && tab.folderId === id;
  }
  switch (tab.kind) {
    case "collection":
    case "docs":
    case "mock":
      return tab.collectionId === id;
    case "runner":
    case "schedule":
    case "load":
      return tab.collectionId === id && wholeCollection(tab);
    default:
      return false;
  }
}

export function tabsRenamed(tabs: Tab[], kind: "item" | "collection", id: string, name: string): Tab[] {
  return tabs.map((tab) => (namedAfter(tab, kind, id) ? followsName(tab, name) : tab));
}

// Tabs of removed items (and, for a removed collection, its other tabs) close;
// an unsaved request of a removed item stays as a new unsaved request.
export function tabsRemoved(list: TabList, itemIds: Set<string>, collectionId: string | null): TabList {
  let result = list;
  for (const tab of list.tabs) {
    const ofCollection = collectionId !== null && "collectionId" in tab && tab.collectionId === collectionId;
    if (tab.kind === "request") {
      const removedItem = tab.itemId !== null && itemIds.has(tab.itemId);
      if (removedItem && !isDirty(tab)) {
        result = removeTab(result, tab.id);
      } else if (removedItem || ofCollection) {
        const detached = { ...tab, collectionId: null, parentId: null, itemId: removedItem ? null : tab.itemId };
        result = { ...result, tabs: result.tabs.map((t) => (t.id === tab.id ? detached : t)) };
      }
      continue;
    }
    const ofItem =
      (tab.kind === "folder" && itemIds.has(tab.itemId)) ||
      ((tab.kind === "runner" || tab.kind === "schedule" || tab.kind === "load") &&
        tab.folderId !== null &&
        itemIds.has(tab.folderId));
    if (ofItem || ofCollection) result = removeTab(result, tab.id);
  }
  return result;
}

interface Placed {
  collectionId: string;
  parentId: string | null;
}

// Request and folder tabs of moved items take their new place.
export function tabsMoved(tabs: Tab[], movedIds: Set<string>, items: Record<string, Placed>): Tab[] {
  return tabs.map((tab) => {
    if ((tab.kind !== "request" && tab.kind !== "folder") || tab.itemId === null || !movedIds.has(tab.itemId)) return tab;
    const item = items[tab.itemId];
    return item ? { ...tab, collectionId: item.collectionId, parentId: item.parentId } : tab;
  });
}
