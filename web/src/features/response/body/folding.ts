// Foldable regions of a shown text by indentation: a line folds the lines after it
// that are indented deeper. Rows that continue a long line belong to its line.
export const notFoldable = -1;

const isLineStart = (text: string, at: number) => at === 0 || text[at - 1] === "\n";

function indentOf(text: string, from: number, to: number): number | null {
  let at = from;
  while (at < to && (text[at] === " " || text[at] === "\t")) at += 1;
  return at >= to || text[at] === "\n" || text[at] === "\r" ? null : at - from;
}

// For each row, the last row its region covers, or `notFoldable`.
export function foldEnds(text: string, rowStarts: Uint32Array): Int32Array {
  const ends = new Int32Array(rowStarts.length).fill(notFoldable);
  const open: { row: number; indent: number; deeper: boolean }[] = [];
  const close = (before: number) => {
    const region = open.pop()!;
    if (region.deeper) ends[region.row] = before;
  };
  for (let row = 0; row < rowStarts.length; row += 1) {
    const from = rowStarts[row];
    if (!isLineStart(text, from)) continue;
    const to = row + 1 < rowStarts.length ? rowStarts[row + 1] : text.length;
    const indent = indentOf(text, from, to);
    if (indent === null) continue;
    while (open.length > 0 && open[open.length - 1].indent >= indent) close(row - 1);
    if (open.length > 0) open[open.length - 1].deeper = true;
    open.push({ row, indent, deeper: false });
  }
  while (open.length > 0) close(rowStarts.length - 1);
  return ends;
}

// The rows left to draw with the folded regions' rows taken out.
export function visibleRows(ends: Int32Array, folded: ReadonlySet<number>): Uint32Array {
  const rows: number[] = [];
  for (let row = 0; row < ends.length; ) {
    rows.push(row);
    row = folded.has(row) && ends[row] > row ? ends[row] + 1 : row + 1;
  }
  return Uint32Array.from(rows);
}
