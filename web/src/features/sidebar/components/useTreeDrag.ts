// Drag and drop in the tree: the dragged row, the drop indicator and the one
// pending timer that opens a closed folder hovered in its middle.
import { useCallback, useEffect, useRef, useState, type DragEvent } from "react";
import { useWorkspace } from "../../../stores/workspace";
import { moveItem, reorderCollections } from "../actions";
import { dropPosition, itemDrop, reorderedCollections, type DragSubject, type DropPosition } from "../model/dropRules";
import type { TreeRow } from "../model/treeRows";

export const autoExpandMs = 650;

export interface DropIndicator {
  id: string;
  position: DropPosition;
}

export function useTreeDrag() {
  const dragged = useRef<DragSubject | null>(null);
  const timer = useRef<{ id: string; handle: ReturnType<typeof setTimeout> } | null>(null);
  const [indicator, setIndicator] = useState<DropIndicator | null>(null);

  const clearTimer = useCallback(() => {
    if (timer.current) clearTimeout(timer.current.handle);
    timer.current = null;
  }, []);
  const clear = useCallback(() => {
    clearTimer();
    setIndicator(null);
  }, [clearTimer]);
  useEffect(() => clearTimer, [clearTimer]);

  const positionAt = (event: DragEvent, row: TreeRow) => {
    const box = event.currentTarget.getBoundingClientRect();
    const ratio = box.height > 0 ? (event.clientY - box.top) / box.height : 0.5;
    return dropPosition(dragged.current, row, ratio, useWorkspace.getState().items);
  };

  const start = (event: DragEvent, row: TreeRow) => {
    dragged.current = { id: row.id, type: row.type };
    event.dataTransfer.effectAllowed = "move";
    event.dataTransfer.setData("text/plain", row.name);
  };

  const over = (event: DragEvent, row: TreeRow) => {
    const position = positionAt(event, row);
    if (!position) {
      if (indicator) setIndicator(null);
      clearTimer();
      return;
    }
    event.preventDefault();
    event.dataTransfer.dropEffect = "move";
    if (indicator?.id !== row.id || indicator.position !== position) setIndicator({ id: row.id, position });
    const closed = row.type !== "request" && !row.open;
    if (position === "inside" && closed) {
      if (timer.current?.id === row.id) return;
      clearTimer();
      timer.current = {
        id: row.id,
        handle: setTimeout(() => {
          timer.current = null;
          useWorkspace.getState().setExpanded(row.id, true);
        }, autoExpandMs),
      };
    } else {
      clearTimer();
    }
  };

  const drop = (event: DragEvent, row: TreeRow) => {
    const position = positionAt(event, row);
    const subject = dragged.current;
    dragged.current = null;
    clear();
    if (!position || !subject) return;
    event.preventDefault();
    if (subject.type === "collection") {
      void reorderCollections(reorderedCollections(useWorkspace.getState().collectionOrder, subject.id, row.id, position));
      return;
    }
    const target = itemDrop(subject.id, row, position, useWorkspace.getState().children);
    useWorkspace.getState().setExpanded(target.expandId, true);
    void moveItem(subject.id, target);
  };

  const end = () => {
    dragged.current = null;
    clear();
  };

  return { indicator, start, over, drop, end, leave: clear };
}
