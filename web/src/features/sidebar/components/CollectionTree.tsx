// The collection tree: a virtual list of rows over the workspace store.
import { useVirtualizer } from "@tanstack/react-virtual";
import { useCallback, useEffect, useMemo, useRef, type MouseEvent } from "react";
import { translate } from "../../../i18n";
import { useUi } from "../../../stores/ui";
import { useWorkspace } from "../../../stores/workspace";
import { openCollection, openFolder, openRequest, useTabs, type Tab } from "../../../stores/tabs";
import { addRequest, renameNode } from "../actions";
import { rowMenu } from "../menus";
import { useCollectionMenuItems } from "../../../ui/slots";
import type { TreeRow } from "../model/treeRows";
import { TreeRowView, rowHeight, type RowHandlers } from "./TreeRowView";
import { useTreeDrag } from "./useTreeDrag";
import { useTreeKeys } from "./useTreeKeys";
import { useTreeRows } from "./useTreeRows";

const overscan = 16;

// One handlers object for the life of the tree, calling the newest functions,
// so that rows whose own data did not change are not drawn again.
function useStableHandlers(handlers: RowHandlers): RowHandlers {
  const latest = useRef(handlers);
  useEffect(() => {
    latest.current = handlers;
  });
  return useMemo(
    () => ({
      onClick: (event, row) => latest.current.onClick(event, row),
      onDoubleClick: (row) => latest.current.onDoubleClick(row),
      onContextMenu: (event, row) => latest.current.onContextMenu(event, row),
      onMore: (event, row) => latest.current.onMore(event, row),
      onAddRequest: (row) => latest.current.onAddRequest(row),
      onSettings: (row) => latest.current.onSettings(row),
      onRenameEnd: (row, value) => latest.current.onRenameEnd(row, value),
      drag: {
        start: (event, row) => latest.current.drag.start(event, row),
        over: (event, row) => latest.current.drag.over(event, row),
        drop: (event, row) => latest.current.drag.drop(event, row),
        end: () => latest.current.drag.end(),
      },
    }),
    [],
  );
}

function activeRowId(tab: Tab | null): string | null {
  if (!tab) return null;
  if (tab.kind === "request" || tab.kind === "folder") return tab.itemId;
  if (tab.kind === "collection" || tab.kind === "docs") return tab.collectionId;
  return null;
}

export function CollectionTree() {
  const rows = useTreeRows();
  const { selectedId, renamingId } = useWorkspace((s) => ({ selectedId: s.selectedId, renamingId: s.renamingId }));
  const activeId = useTabs((s) => activeRowId(s.tabs.find((t) => t.id === s.activeId) ?? null));
  const list = useRef<HTMLDivElement>(null);
  const virtualizer = useVirtualizer({
    count: rows.length,
    getScrollElement: () => list.current,
    estimateSize: () => rowHeight,
    overscan,
    getItemKey: (index) => rows[index].id,
  });
  const indexOf = useMemo(() => new Map(rows.map((row, index) => [row.id, index])), [rows]);
  const scrollTo = useCallback(
    (id: string) => {
      const index = indexOf.get(id);
      if (index !== undefined) virtualizer.scrollToIndex(index, { align: "auto" });
    },
    [indexOf, virtualizer],
  );
  useEffect(() => {
    if (activeId) scrollTo(activeId);
    // Only a change of the active tab scrolls, not every change of the rows.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [activeId]);

  const drag = useTreeDrag();
  const addedMenuItems = useCollectionMenuItems();
  const onKeyDown = useTreeKeys(rows, scrollTo);

  const current: RowHandlers = {
    onClick(event: MouseEvent, row: TreeRow) {
      useWorkspace.getState().select(row.id);
      list.current?.focus({ preventScroll: true });
      if (row.type === "request") void openRequest(row.id, { preview: !(event.ctrlKey || event.metaKey) });
      else useWorkspace.getState().toggle(row.id);
    },
    onDoubleClick(row) {
      if (row.type === "request") void openRequest(row.id, { preview: false });
      else if (row.type === "folder") void openFolder(row.id);
      else openCollection(row.id);
    },
    onContextMenu(event, row) {
      event.preventDefault();
      useWorkspace.getState().select(row.id);
      useUi.getState().openMenu(event, rowMenu(row, addedMenuItems));
    },
    onMore(event, row) {
      useWorkspace.getState().select(row.id);
      useUi.getState().openMenu(event.currentTarget.getBoundingClientRect(), rowMenu(row, addedMenuItems));
    },
    onAddRequest: (row) =>
      void (row.type === "collection" ? addRequest(row.id, null) : row.type === "folder" && addRequest(row.collectionId, row.id)),
    onSettings: (row) => (row.type === "collection" ? openCollection(row.id) : void openFolder(row.id)),
    onRenameEnd(row, value) {
      useWorkspace.getState().startRename(null);
      if (value !== null) void renameNode(row.type, row.id, row.name, value);
      list.current?.focus({ preventScroll: true });
    },
    drag,
  };
  const handlers = useStableHandlers(current);

  if (rows.length === 0) {
    return (
      <div className="tree-empty" data-testid="tree-empty">
        <h3>{translate("No collections yet")}</h3>
        <p>{translate("Import your Postman collections or create a new one.")}</p>
      </div>
    );
  }

  return (
    <div
      ref={list}
      className="tree"
      role="tree"
      tabIndex={0}
      aria-label={translate("Collections")}
      data-testid="tree"
      onKeyDown={onKeyDown}
      onDragLeave={(event) => {
        if (!event.currentTarget.contains(event.relatedTarget as Node | null)) drag.leave();
      }}
    >
      <div style={{ height: virtualizer.getTotalSize(), position: "relative" }}>
        {virtualizer.getVirtualItems().map((virtual) => {
          const row = rows[virtual.index];
          return (
            <TreeRowView
              key={row.id}
              row={row}
              top={virtual.start}
              selected={row.id === selectedId}
              active={row.id === activeId}
              renaming={row.id === renamingId}
              indicator={drag.indicator?.id === row.id ? drag.indicator : null}
              handlers={handlers}
            />
          );
        })}
      </div>
    </div>
  );
}
