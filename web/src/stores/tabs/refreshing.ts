// Open tabs re-read what changed under them (an import merged into it, a sync):
// only tabs without unsaved changes, and a tab edited while its read ran is left alone.
import { coreApi } from "../../core/current";
import { useWorkspace } from "../workspace";
import { isDirty, type Tab } from "./model/tab";
import { normaliseRequest } from "./requestDocument";
import { useTabs } from "./store";

type Fresh = { name: string; data: unknown };

function belongs(tab: Tab, collections: Set<string>, environments: Set<string>): boolean {
  if (tab.kind === "environment") return environments.has(tab.envId);
  if (tab.kind === "request" || tab.kind === "folder" || tab.kind === "collection") return tab.collectionId !== null && collections.has(tab.collectionId);
  return false;
}

export async function freshCopy(tab: Tab): Promise<Fresh | null> {
  const workspace = useWorkspace.getState();
  switch (tab.kind) {
    case "request":
      if (tab.itemId === null) return null;
      return coreApi()
        .getRequest(tab.itemId)
        .then((record) => ({ name: record.name, data: normaliseRequest(record.data) }));
    case "folder":
      return coreApi()
        .getFolder(tab.itemId)
        .then((record) => ({ name: record.name, data: record.data }));
    case "collection": {
      const collection = workspace.collections[tab.collectionId];
      return collection ? { name: collection.name, data: collection.data } : null;
    }
    case "environment": {
      const environment = workspace.globals?.id === tab.envId ? workspace.globals : workspace.environments.find((e) => e.id === tab.envId);
      return environment ? { name: environment.name, data: environment.variables } : null;
    }
    default:
      return null;
  }
}

async function refreshTab(tab: Tab): Promise<void> {
  const fresh = await freshCopy(tab).catch(() => null);
  if (!fresh) return;
  const now = useTabs.getState().tabs.find((t) => t.id === tab.id);
  if (now !== tab) return;
  useTabs.getState().patch(tab.id, { name: fresh.name, savedName: fresh.name, draft: fresh.data, saved: fresh.data } as Partial<Tab>);
}

export async function refreshAfterSync(collectionIds: string[], environmentIds: string[]): Promise<void> {
  const collections = new Set(collectionIds);
  const environments = new Set(environmentIds);
  const stale = useTabs.getState().tabs.filter((tab) => !isDirty(tab) && belongs(tab, collections, environments));
  await Promise.all(stale.map(refreshTab));
}
