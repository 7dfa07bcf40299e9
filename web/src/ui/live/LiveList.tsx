// A list that grows while it is shown (stream events, socket entries): only the rows
// on screen are drawn; it follows new rows while the user is within 24 pixels of its
// end, and scrolling up freezes what is shown until the "new" button returns to it.
import { useVirtualizer } from "@tanstack/react-virtual";
import { useLayoutEffect, useRef, useState, type ReactNode } from "react";

interface LiveListProps<T> {
  items: T[];
  // Increases along the list: a row's number in its stream or session.
  keyOf: (item: T) => number;
  row: (item: T, open: boolean, toggle: () => void) => ReactNode;
  // The button's text for rows that arrived while frozen.
  newText: (count: number) => string;
  testId?: string;
  // A row's height in pixels when it is known ahead: such rows are not measured
  // and each keeps its layout to itself, so a fast list redraws cheaply.
  sizeOf?: (item: T) => number;
}

const followWithin = 24;
const rowHeight = 24;

const nearEnd = (element: HTMLElement) => element.scrollHeight - element.scrollTop - element.clientHeight <= followWithin;

export function LiveList<T>({ items, keyOf, row, newText, testId, sizeOf }: LiveListProps<T>) {
  const scroller = useRef<HTMLDivElement>(null);
  const lastTop = useRef(0);
  // The key of the last row shown while frozen; null while following.
  const [frozenAt, setFrozenAt] = useState<number | null>(null);
  const [opened, setOpened] = useState<ReadonlySet<number>>(new Set());
  const shown = frozenAt === null ? items : items.filter((item) => keyOf(item) <= frozenAt);
  const arrived = items.length - shown.length;
  const rows = useVirtualizer({
    count: shown.length,
    getScrollElement: () => scroller.current,
    estimateSize: sizeOf ? (index) => sizeOf(shown[index]) : () => rowHeight,
    // Sizes follow their rows, not their places, as old rows leave the front.
    ...(sizeOf ? { getItemKey: (index: number) => keyOf(shown[index]) } : {}),
    overscan: 12,
  });

  useLayoutEffect(() => {
    const element = scroller.current;
    if (element && frozenAt === null) element.scrollTop = element.scrollHeight;
  }, [shown.length, frozenAt]);

  const freeze = () => {
    if (frozenAt === null && items.length > 0) setFrozenAt(keyOf(items[items.length - 1]));
  };
  const onScroll = () => {
    const element = scroller.current;
    if (!element) return;
    const movedUp = element.scrollTop < lastTop.current;
    lastTop.current = element.scrollTop;
    if (nearEnd(element)) {
      if (frozenAt !== null && arrived === 0) setFrozenAt(null);
    } else if (movedUp) freeze();
  };
  const follow = () => {
    setFrozenAt(null);
    const element = scroller.current;
    if (element) element.scrollTop = element.scrollHeight;
  };
  const toggle = (key: number) => () =>
    setOpened((current) => {
      const next = new Set(current);
      if (!next.delete(key)) next.add(key);
      return next;
    });

  return (
    <div className="live-list-box">
      <div ref={scroller} className="live-list" data-testid={testId} onScroll={onScroll} onWheel={(event) => event.deltaY < 0 && freeze()}>
        <div className="live-rows" style={{ height: rows.getTotalSize() }}>
          {rows.getVirtualItems().map((virtual) => {
            const item = shown[virtual.index];
            const key = keyOf(item);
            return (
              <div
                key={key}
                ref={sizeOf ? undefined : rows.measureElement}
                data-index={virtual.index}
                className={sizeOf ? "live-row sized" : "live-row"}
                style={{ transform: `translateY(${virtual.start}px)`, height: sizeOf ? virtual.size : undefined }}
              >
                {row(item, opened.has(key), toggle(key))}
              </div>
            );
          })}
        </div>
      </div>
      {frozenAt !== null && (
        <button type="button" className="live-new" data-testid="live-new" onClick={follow}>
          {newText(arrived)}
        </button>
      )}
    </div>
  );
}
