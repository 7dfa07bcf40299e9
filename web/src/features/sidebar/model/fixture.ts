// A small workspace for the tree's tests, written as an outline.
import type { TreeItem, TreeSource } from "./treeRows";

type Node = [name: string, kind: "folder" | "request", children?: Node[]];

export function workspaceOf(outline: Record<string, Node[]>, expanded: string[] = []): TreeSource {
  const source: TreeSource = { collections: {}, collectionOrder: [], items: {}, children: {}, expanded: {} };
  const add = (collectionId: string, parentId: string | null, nodes: Node[]) => {
    const key = parentId ?? `c:${collectionId}`;
    source.children[key] = nodes.map(([name]) => name);
    for (const [name, kind, kids] of nodes) {
      const item: TreeItem = { id: name, collectionId, parentId, kind, name, method: kind === "request" ? null : null };
      source.items[name] = item;
      if (kids) add(collectionId, name, kids);
    }
  };
  for (const [collectionId, nodes] of Object.entries(outline)) {
    source.collections[collectionId] = { id: collectionId, name: collectionId };
    source.collectionOrder.push(collectionId);
    add(collectionId, null, nodes);
  }
  for (const id of expanded) source.expanded[id] = true;
  return source;
}

// Acme: Auth/ (login, logout), Users/ (list, Admin/ (grant)), health. Billing: invoices.
export const sample = (expanded: string[] = []) =>
  workspaceOf(
    {
      Acme: [
        ["Auth", "folder", [["login", "request"], ["logout", "request"]]],
        ["Users", "folder", [["list", "request"], ["Admin", "folder", [["grant", "request"]]]]],
        ["Empty", "folder", []],
        ["health", "request"],
      ],
      Billing: [["invoices", "request"]],
    },
    expanded,
  );
