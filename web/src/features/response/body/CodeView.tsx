// A read-only viewer of a long text: only the rows on screen are drawn, each
// coloured on its own, so a body of any size scrolls without blocking the page.
import { useVirtualizer } from "@tanstack/react-virtual";
import { memo, useRef } from "react";
import { tokenize, type Language } from "./highlight";

interface CodeViewProps {
  text: string;
  rowStarts: Uint32Array;
  language: Language;
  wrap: boolean;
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

export function CodeView({ text, rowStarts, language, wrap }: CodeViewProps) {
  const scroller = useRef<HTMLDivElement>(null);
  const rows = useVirtualizer({
    count: rowStarts.length,
    getScrollElement: () => scroller.current,
    estimateSize: () => rowHeight,
    overscan: 20,
  });
  return (
    <div ref={scroller} className={`code-view selectable${wrap ? " wrap" : ""}`} data-testid="code-view" tabIndex={0}>
      <div className="code-rows" style={{ height: rows.getTotalSize() }}>
        {rows.getVirtualItems().map((item) => (
          <div
            key={item.key}
            ref={rows.measureElement}
            data-index={item.index}
            className="code-row"
            style={{ transform: `translateY(${item.start}px)` }}
          >
            <Row row={rowText(text, rowStarts, item.index)} language={language} />
          </div>
        ))}
      </div>
    </div>
  );
}
