// Sizes of parts of the tree, for confirmations and the activity bar.
import type { TreeItem } from "./treeRows";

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
