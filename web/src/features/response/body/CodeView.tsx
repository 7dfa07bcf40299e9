// A read-only viewer of a long text: only the rows on screen are drawn, each
// coloured on its own, so a body of any size scrolls without blocking the page;
// lines over deeper-indented ones fold unless the text is too large for it.
import { useVirtualizer } from "@tanstack/react-virtual";
import { memo, useMemo, useRef, useState } from "react";
import { t } from "../../../i18n";
import { foldEnds, notFoldable, visibleRows } from "./folding";
import { tokenize, type Language } from "./highlight";

interface CodeViewProps {
  text: string;
  rowStarts: Uint32Array;
  language: Language;
  wrap: boolean;
  foldable?: boolean;
}

const rowHeight = 18;

function rowText(text: string, rowStarts: Uint32Array, index: number): string {
  const end = index + 1 < rowStarts.length ? rowStarts[index + 1] : text.length;
  const row = text.slice(rowStarts[index], end);
  return row.endsWith("\n") ? row.slice(0, -1) : row;
}

const Row = memo(function Row({ row, language }: { row: string; language: Language }) {
  return (
    <>
      {tokenize(row, language).map(([kind, part], index) =>
        kind ? (
          <span key={index} className={`tok-${kind}`}>
            {part}
          </span>
        ) : (
          part
        ),
      )}
    </>
  );
});

function FoldToggle({ folded, onToggle }: { folded: boolean; onToggle: () => void }) {
  const label = folded ? t("Unfold") : t("Fold");
  return (
    <button type="button" className="fold-toggle" aria-label={label} title={label} aria-expanded={!folded} data-testid="fold-toggle" onClick={onToggle} />
  );
}

function useFolding(text: string, rowStarts: Uint32Array, foldable: boolean) {
  const ends = useMemo(() => (foldable ? foldEnds(text, rowStarts) : null), [text, rowStarts, foldable]);
  const [folded, setFolded] = useState<ReadonlySet<number>>(new Set());
  const shown = useMemo(() => (ends && folded.size > 0 ? visibleRows(ends, folded) : null), [ends, folded]);
  const toggle = (row: number) =>
    setFolded((current) => {
      const next = new Set(current);
      if (!next.delete(row)) next.add(row);
      return next;
    });
  return { ends, folded, shown, toggle };
}

export function CodeView({ text, rowStarts, language, wrap, foldable = false }: CodeViewProps) {
  const scroller = useRef<HTMLDivElement>(null);
  const { ends, folded, shown, toggle } = useFolding(text, rowStarts, foldable);
  const rows = useVirtualizer({
    count: shown ? shown.length : rowStarts.length,
    getScrollElement: () => scroller.current,
    estimateSize: () => rowHeight,
    overscan: 20,
  });
  return (
    <div ref={scroller} className={`code-view selectable${wrap ? " wrap" : ""}`} data-testid="code-view" tabIndex={0}>
      <div className="code-rows" style={{ height: rows.getTotalSize() }}>
        {rows.getVirtualItems().map((item) => {
          const index = shown ? shown[item.index] : item.index;
          const canFold = ends !== null && ends[index] !== notFoldable;
          return (
            <div key={index} ref={rows.measureElement} data-index={item.index} className={ends ? "code-row folding" : "code-row"} style={{ transform: `translateY(${item.start}px)` }}>
              {canFold && <FoldToggle folded={folded.has(index)} onToggle={() => toggle(index)} />}
              <Row row={rowText(text, rowStarts, index)} language={language} />
              {canFold && folded.has(index) && <span className="fold-more" aria-hidden="true" />}
            </div>
          );
        })}
      </div>
    </div>
  );
}
