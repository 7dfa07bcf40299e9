// The requests a run covers: one request, or a folder's or collection's requests depth first.
import { useWorkspace } from "../stores/workspace";
import type { RunItem } from "./types";

const locationSeparator = " › ";

export function listRunItems(collectionId: string, id: string | null): RunItem[] {
  const { items, children } = useWorkspace.getState();
  const asItem = (itemId: string, location: string[]): RunItem => {
    const row = items[itemId];
    return { id: row.id, name: row.name, location: location.join(locationSeparator), method: row.method || "GET" };
  };
  if (id !== null) {
    const row = items[id];
    if (!row) return [];
    if (row.kind !== "folder") return [asItem(id, [])];
  }
  const listed: RunItem[] = [];
  const walk = (parentKey: string, location: string[]) => {
    for (const childId of children[parentKey] ?? []) {
      const child = items[childId];
      if (!child) continue;
      if (child.kind === "folder") walk(child.id, [...location, child.name]);
      else listed.push(asItem(child.id, location));
    }
  };
  walk(id ?? `c:${collectionId}`, []);
  return listed;
}
