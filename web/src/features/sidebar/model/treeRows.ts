// The sidebar tree as a flat list of rows: what the virtual list draws.

export interface TreeItem {
  id: string;
  collectionId: string;
  parentId: string | null;
  kind: "folder" | "request";
  name: string;
  method: string | null;
}

export interface TreeCollection {
  id: string;
  name: string;
}

// What the rows are made from: the workspace store's tree fields.
export interface TreeSource {
  collections: Record<string, TreeCollection>;
  collectionOrder: string[];
  items: Record<string, TreeItem>;
  children: Record<string, string[]>;
  expanded: Record<string, true>;
}

export type TreeRow =
  | { type: "collection"; id: string; depth: 0; name: string; open: boolean; count: number }
  | {
      type: "folder";
      id: string;
      depth: number;
      name: string;
      open: boolean;
      collectionId: string;
      parentId: string | null;
      empty: boolean;
    }
  | {
      type: "request";
      id: string;
      depth: number;
      name: string;
      method: string;
      collectionId: string;
      parentId: string | null;
    };

export const topKey = (collectionId: string): string => `c:${collectionId}`;

// The number of requests of every collection, at every depth.
export function requestCounts(items: Record<string, TreeItem>): Map<string, number> {
  const counts = new Map<string, number>();
  for (const id in items) {
    const item = items[id];
    if (item.kind === "request") counts.set(item.collectionId, (counts.get(item.collectionId) ?? 0) + 1);
  }
  return counts;
}

export function buildTreeRows(source: TreeSource): TreeRow[] {
  const { collections, collectionOrder, items, children, expanded } = source;
  const counts = requestCounts(items);
  const rows: TreeRow[] = [];

  // An explicit stack instead of recursion: deep trees cannot overflow it.
  const pushChildren = (parentKey: string, depth: number) => {
    const stack: { ids: string[]; index: number; depth: number }[] = [
      { ids: children[parentKey] ?? [], index: 0, depth },
    ];
    while (stack.length > 0) {
      const frame = stack[stack.length - 1];
      if (frame.index >= frame.ids.length) {
        stack.pop();
        continue;
      }
      const item = items[frame.ids[frame.index++]];
      if (!item) continue;
      if (item.kind === "folder") {
        const kids = children[item.id] ?? [];
        const open = expanded[item.id] === true;
        rows.push({
          type: "folder",
          id: item.id,
          depth: frame.depth,
          name: item.name,
          open,
          collectionId: item.collectionId,
          parentId: item.parentId,
          empty: kids.length === 0,
        });
        if (open) stack.push({ ids: kids, index: 0, depth: frame.depth + 1 });
      } else {
        rows.push({
          type: "request",
          id: item.id,
          depth: frame.depth,
          name: item.name,
          method: item.method || "GET",
          collectionId: item.collectionId,
          parentId: item.parentId,
        });
      }
    }
  };

  for (const id of collectionOrder) {
    const collection = collections[id];
    if (!collection) continue;
    const open = expanded[id] === true;
    rows.push({ type: "collection", id, depth: 0, name: collection.name, open, count: counts.get(id) ?? 0 });
    if (open) pushChildren(topKey(id), 1);
  }
  return rows;
}

// Where a row's parent row is: the parent folder, else its collection; none for a collection.
export function parentRowId(row: TreeRow): string | null {
  if (row.type === "collection") return null;
  return row.parentId ?? row.collectionId;
}
