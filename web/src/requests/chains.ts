// A request's place in the tree, as the auth and script chains read it from the workspace.
import { useWorkspace } from "../stores/workspace";
import type { AuthLink } from "./auth";
import type { Auth } from "./document";

// The folders from `parentId` upwards, then the collection.
export function authChainOf(collectionId: string | null, parentId: string | null): AuthLink[] {
  const { items, collections } = useWorkspace.getState();
  const chain: AuthLink[] = [];
  const seen = new Set<string>();
  for (let id = parentId; id && !seen.has(id); id = items[id]?.parentId ?? null) {
    seen.add(id);
    const folder = items[id];
    if (folder) chain.push({ kind: "folder", id, name: folder.name, auth: folder.auth as Partial<Auth> | null });
  }
  const collection = collectionId ? collections[collectionId] : undefined;
  if (collection) chain.push({ kind: "collection", id: collection.id, name: collection.name, auth: (collection.data?.auth as Partial<Auth> | undefined) ?? { type: "none" } });
  return chain;
}
