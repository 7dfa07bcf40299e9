// The places the Save request dialog offers: each collection, then its folders depth first.
import { topKey, type TreeSource } from "./treeRows";

export interface SaveTarget {
  collectionId: string;
  parentId: string | null;
}

export interface PickerRow extends SaveTarget {
  key: string;
  label: string;
  depth: number;
}

export function pickerRows(source: Omit<TreeSource, "expanded">, filter: string): PickerRow[] {
  const rows: PickerRow[] = [];
  const addFolders = (collectionId: string, key: string, depth: number) => {
    for (const id of source.children[key] ?? []) {
      const item = source.items[id];
      if (item?.kind !== "folder") continue;
      rows.push({ key: id, label: item.name, depth, collectionId, parentId: id });
      addFolders(collectionId, id, depth + 1);
    }
  };
  for (const id of source.collectionOrder) {
    const collection = source.collections[id];
    if (!collection) continue;
    rows.push({ key: topKey(id), label: collection.name, depth: 0, collectionId: id, parentId: null });
    addFolders(id, topKey(id), 1);
  }
  const needle = filter.trim().toLowerCase();
  return needle === "" ? rows : rows.filter((row) => row.label.toLowerCase().includes(needle));
}

// The tab's own place when its collection exists, else the first collection's top level.
export function initialTarget(
  source: Pick<TreeSource, "collections" | "collectionOrder" | "items">,
  collectionId: string | null,
  parentId: string | null,
): SaveTarget | null {
  if (collectionId && source.collections[collectionId]) {
    const folder = parentId ? source.items[parentId] : undefined;
    return { collectionId, parentId: folder && folder.collectionId === collectionId ? parentId : null };
  }
  const first = source.collectionOrder.find((id) => source.collections[id]);
  return first ? { collectionId: first, parentId: null } : null;
}

export const targetKey = (target: SaveTarget) => target.parentId ?? topKey(target.collectionId);
