// Where a dragged row may land, and what a drop asks the core to do.
import { topKey, type TreeItem, type TreeRow } from "./treeRows";

export type DropPosition = "before" | "after" | "inside";

export interface DragSubject {
  id: string;
  type: TreeRow["type"];
}

// True when `id` is `folderId` or lies anywhere below it.
export function isWithin(id: string, folderId: string, items: Record<string, TreeItem>): boolean {
  const seen = new Set<string>();
  for (let at: string | null = id; at !== null && !seen.has(at); at = items[at]?.parentId ?? null) {
    if (at === folderId) return true;
    seen.add(at);
  }
  return false;
}

// `ratio` is the pointer's height within the target row: 0 at its top, 1 at its bottom.
export function dropPosition(
  dragged: DragSubject | null,
  target: TreeRow,
  ratio: number,
  items: Record<string, TreeItem>,
): DropPosition | null {
  if (!dragged || dragged.id === target.id) return null;
  if (dragged.type === "collection") {
    if (target.type !== "collection") return null;
    return ratio < 0.5 ? "before" : "after";
  }
  if (target.type === "collection") return "inside";
  if (dragged.type === "folder" && isWithin(target.id, dragged.id, items)) return null;
  if (target.type === "folder") {
    if (ratio < 0.25) return "before";
    if (ratio > 0.75 && !target.open) return "after";
    return "inside";
  }
  return ratio < 0.5 ? "before" : "after";
}

// The collection order after dropping `draggedId` before or after `targetId`.
export function reorderedCollections(
  order: string[],
  draggedId: string,
  targetId: string,
  position: DropPosition,
): string[] {
  const rest = order.filter((id) => id !== draggedId);
  const at = rest.indexOf(targetId);
  if (at < 0) return order;
  const index = position === "after" ? at + 1 : at;
  return [...rest.slice(0, index), draggedId, ...rest.slice(index)];
}

export interface MoveTarget {
  collectionId: string;
  parentId: string | null;
  index: number;
  // The folder or collection to open so the moved item shows.
  expandId: string;
}

// The move that dropping item `draggedId` on `target` at `position` means.
export function itemDrop(
  draggedId: string,
  target: TreeRow,
  position: DropPosition,
  children: Record<string, string[]>,
): MoveTarget {
  const siblingsWithout = (key: string) => (children[key] ?? []).filter((id) => id !== draggedId);
  if (position === "inside") {
    if (target.type === "collection") {
      const index = siblingsWithout(topKey(target.id)).length;
      return { collectionId: target.id, parentId: null, index, expandId: target.id };
    }
    const collectionId = target.type === "folder" ? target.collectionId : "";
    return { collectionId, parentId: target.id, index: siblingsWithout(target.id).length, expandId: target.id };
  }
  if (target.type === "collection") throw new Error("an item lands before or after an item row only");
  const key = target.parentId ?? topKey(target.collectionId);
  const at = siblingsWithout(key).indexOf(target.id);
  const index = Math.max(0, at) + (position === "after" ? 1 : 0);
  return { collectionId: target.collectionId, parentId: target.parentId, index, expandId: target.parentId ?? target.collectionId };
}
