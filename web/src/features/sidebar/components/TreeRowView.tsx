// One row of the tree: chevron, icon or method, name, count and hover buttons.
import { memo, type DragEvent, type MouseEvent } from "react";
import { translate } from "../../../i18n";
import { useTreeMarks } from "../../../ui/slots";
import type { DropIndicator } from "./useTreeDrag";
import { RenameField } from "./RenameField";
import type { TreeRow } from "../model/treeRows";

export const rowHeight = 28;
const indent = (depth: number) => 6 + 14 * depth;

export interface RowHandlers {
  onClick(event: MouseEvent, row: TreeRow): void;
  onDoubleClick(row: TreeRow): void;
  onContextMenu(event: MouseEvent, row: TreeRow): void;
  onMore(event: MouseEvent, row: TreeRow): void;
  onAddRequest(row: TreeRow): void;
  onSettings(row: TreeRow): void;
  onRenameEnd(row: TreeRow, value: string | null): void;
  drag: {
    start(event: DragEvent, row: TreeRow): void;
    over(event: DragEvent, row: TreeRow): void;
    drop(event: DragEvent, row: TreeRow): void;
    end(): void;
  };
}

interface Props {
  row: TreeRow;
  top: number;
  selected: boolean;
  active: boolean;
  renaming: boolean;
  indicator: DropIndicator | null;
  handlers: RowHandlers;
}

function RowIcon({ row }: { row: TreeRow }) {
  if (row.type === "request") return <span className={`method method-${row.method.toLowerCase()}`}>{row.method}</span>;
  const icon = row.type === "collection" ? "▤" : row.open ? "▱" : "▭";
  return (
    <>
      <span className={`chevron${row.open ? " open" : ""}`} aria-hidden>
        ›
      </span>
      <span className={`icon icon-${row.type}`} aria-hidden>
        {icon}
      </span>
    </>
  );
}

function RowMarks({ row }: { row: TreeRow }) {
  const marks = useTreeMarks();
  if (row.type === "request") return null;
  const [collectionId, folderId] = row.type === "folder" ? [row.collectionId, row.id] : [row.id, null];
  return marks.map((Mark, at) => <Mark key={at} collectionId={collectionId} folderId={folderId} />);
}

// Rows are redrawn only when their own props change: scrolling draws the new ones.
export const TreeRowView = memo(function TreeRowView({ row, top, selected, active, renaming, indicator, handlers }: Props) {
  const classes = ["tree-row", `tree-${row.type}`, selected && "selected", active && "active", indicator && `drop-${indicator.position}`]
    .filter(Boolean)
    .join(" ");
  const stop = (event: MouseEvent) => event.stopPropagation();
  return (
    <div
      className={classes}
      role="treeitem"
      aria-level={row.depth + 1}
      aria-selected={selected}
      aria-expanded={row.type === "request" ? undefined : row.open}
      data-testid="tree-row"
      data-id={row.id}
      data-type={row.type}
      data-drop={indicator?.position}
      style={{ position: "absolute", top: 0, left: 0, right: 0, height: rowHeight, paddingLeft: indent(row.depth), transform: `translateY(${top}px)` }}
      draggable={!renaming}
      onDragStart={(event) => handlers.drag.start(event, row)}
      onDragOver={(event) => handlers.drag.over(event, row)}
      onDrop={(event) => handlers.drag.drop(event, row)}
      onDragEnd={handlers.drag.end}
      onClick={(event) => handlers.onClick(event, row)}
      onDoubleClick={() => handlers.onDoubleClick(row)}
      onContextMenu={(event) => handlers.onContextMenu(event, row)}
    >
      <RowIcon row={row} />
      {renaming ? (
        <RenameField initial={row.name} onEnd={(value) => handlers.onRenameEnd(row, value)} />
      ) : (
        <span className="tree-name" data-testid="tree-name">
          {row.name}
        </span>
      )}
      <RowMarks row={row} />
      {row.type === "collection" && <span className="tree-count">{row.count}</span>}
      <span className="tree-buttons" onClick={stop} onDoubleClick={stop}>
        {row.type !== "request" && (
          <button type="button" title={translate("Add request")} aria-label={translate("Add request")} onClick={() => handlers.onAddRequest(row)}>
            +
          </button>
        )}
        {row.type !== "request" && (
          <button
            type="button"
            title={translate(row.type === "collection" ? "Collection settings" : "Folder settings")}
            aria-label={translate(row.type === "collection" ? "Collection settings" : "Folder settings")}
            onClick={() => handlers.onSettings(row)}
          >
            ⚙
          </button>
        )}
        <button type="button" title={translate("More")} aria-label={translate("More")} data-testid="tree-more" onClick={(event) => handlers.onMore(event, row)}>
          ⋯
        </button>
      </span>
    </div>
  );
});
