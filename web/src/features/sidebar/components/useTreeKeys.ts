// Keys of the focused tree, turned into the tree's actions.
import type { KeyboardEvent } from "react";
import { useWorkspace } from "../../../stores/workspace";
import { openRequest } from "../../../stores/tabs";
import { deleteNode, moveItem, reorderCollections } from "../actions";
import { siblingMoveIndex, treeKeyAction } from "../model/keyboard";
import { topKey, type TreeRow } from "../model/treeRows";

async function moveBySiblings(row: TreeRow, direction: "up" | "down"): Promise<void> {
  const { children, collectionOrder } = useWorkspace.getState();
  if (row.type === "collection") {
    const index = siblingMoveIndex(collectionOrder, row.id, direction);
    if (index === null) return;
    const order = collectionOrder.filter((id) => id !== row.id);
    order.splice(index, 0, row.id);
    return reorderCollections(order);
  }
  const index = siblingMoveIndex(children[row.parentId ?? topKey(row.collectionId)] ?? [], row.id, direction);
  if (index === null) return;
  return moveItem(row.id, { collectionId: row.collectionId, parentId: row.parentId, index });
}

export function useTreeKeys(rows: TreeRow[], scrollTo: (id: string) => void) {
  return (event: KeyboardEvent) => {
    const workspace = useWorkspace.getState();
    if (workspace.renamingId !== null) return;
    const action = treeKeyAction(rows, workspace.selectedId, event);
    if (!action) return;
    event.preventDefault();
    const row = rows.find((r) => r.id === action.id)!;
    switch (action.type) {
      case "select":
        workspace.select(action.id);
        scrollTo(action.id);
        break;
      case "expand":
        workspace.setExpanded(action.id, true);
        break;
      case "collapse":
        workspace.setExpanded(action.id, false);
        break;
      case "toggle":
        workspace.toggle(action.id);
        break;
      case "open":
        void openRequest(action.id, { preview: action.preview });
        break;
      case "rename":
        workspace.startRename(action.id);
        break;
      case "delete":
        void deleteNode(action.id);
        break;
      case "moveUp":
      case "moveDown":
        void moveBySiblings(row, action.type === "moveUp" ? "up" : "down").then(() => scrollTo(action.id));
        break;
    }
  };
}
