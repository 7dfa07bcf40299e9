// What a key pressed in the focused tree asks for.
import { parentRowId, type TreeRow } from "./treeRows";

export type TreeKeyAction =
  | { type: "select"; id: string }
  | { type: "expand"; id: string }
  | { type: "collapse"; id: string }
  | { type: "toggle"; id: string }
  | { type: "open"; id: string; preview: boolean }
  | { type: "rename"; id: string }
  | { type: "delete"; id: string }
  | { type: "moveUp"; id: string }
  | { type: "moveDown"; id: string };

export interface TreeKey {
  key: string;
  altKey?: boolean;
  metaKey?: boolean;
}

const isContainer = (row: TreeRow) => row.type === "collection" || row.type === "folder";
const isOpen = (row: TreeRow) => row.type !== "request" && row.open;

export function treeKeyAction(rows: TreeRow[], selectedId: string | null, event: TreeKey): TreeKeyAction | null {
  if (rows.length === 0) return null;
  const index = selectedId === null ? -1 : rows.findIndex((row) => row.id === selectedId);
  const row = index >= 0 ? rows[index] : null;
  const select = (at: number): TreeKeyAction => ({ type: "select", id: rows[Math.min(rows.length - 1, Math.max(0, at))].id });

  if (event.altKey && row && (event.key === "ArrowUp" || event.key === "ArrowDown")) {
    return { type: event.key === "ArrowUp" ? "moveUp" : "moveDown", id: row.id };
  }
  switch (event.key) {
    case "ArrowDown":
      return select(index + 1);
    case "ArrowUp":
      return select(index < 0 ? 0 : index - 1);
  }
  if (!row) return null;
  switch (event.key) {
    case "ArrowRight":
      if (!isContainer(row)) return null;
      return isOpen(row) ? select(index + 1) : { type: "expand", id: row.id };
    case "ArrowLeft": {
      if (isOpen(row)) return { type: "collapse", id: row.id };
      const parent = parentRowId(row);
      return parent ? { type: "select", id: parent } : null;
    }
    case "Enter":
      return row.type === "request" ? { type: "open", id: row.id, preview: false } : { type: "toggle", id: row.id };
    case " ":
      return row.type === "request" ? { type: "open", id: row.id, preview: true } : null;
    case "F2":
      return { type: "rename", id: row.id };
    case "Delete":
      return { type: "delete", id: row.id };
    case "Backspace":
      return event.metaKey ? { type: "delete", id: row.id } : null;
  }
  return null;
}

// Moving an item one place among its siblings, as a drop would: the index
// counts the siblings without the item itself.
export function siblingMoveIndex(siblings: string[], id: string, direction: "up" | "down"): number | null {
  const at = siblings.indexOf(id);
  if (at < 0) return null;
  const next = direction === "up" ? at - 1 : at + 1;
  return next < 0 || next >= siblings.length ? null : next;
}
