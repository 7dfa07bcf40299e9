// Sizes of parts of the tree, for confirmations and the activity bar.
import { topKey, type TreeItem } from "./treeRows";

// The ids of everything below `parentKey`, depth first (not the parent itself).
export function idsBelow(parentKey: string, children: Record<string, string[]>): string[] {
  const found: string[] = [];
  const stack = [...(children[parentKey] ?? [])].reverse();
  while (stack.length > 0) {
    const id = stack.pop()!;
    found.push(id);
    const kids = children[id];
    for (let i = (kids?.length ?? 0) - 1; i >= 0; i--) stack.push(kids![i]);
  }
  return found;
}

export function itemsInCollection(collectionId: string, items: Record<string, TreeItem>): number {
  let count = 0;
  for (const id in items) if (items[id].collectionId === collectionId) count++;
  return count;
}

// What deleting a row removes: its own id (for an item) and every item below it,
// and how many items the confirmation says it contains.
export function deletion(
  id: string,
  tree: { collections: Record<string, unknown>; items: Record<string, TreeItem>; children: Record<string, string[]> },
): { removed: string[]; contained: number } | null {
  if (tree.collections[id]) {
    return { removed: idsBelow(topKey(id), tree.children), contained: itemsInCollection(id, tree.items) };
  }
  if (!tree.items[id]) return null;
  const below = idsBelow(id, tree.children);
  return { removed: [id, ...below], contained: below.length };
}
