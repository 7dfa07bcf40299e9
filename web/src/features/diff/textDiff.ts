// Line by line comparison of two texts.
import { RowList } from "./rows";
import { LIMITS, type TextDiff } from "./types";

function lines(text: string): string[] {
  return text.replace(/\r\n/g, "\n").split("\n");
}

// Longest common subsequence lengths of every pair of suffixes.
function suffixTable(left: readonly string[], right: readonly string[]): Uint32Array {
  const width = right.length + 1;
  const table = new Uint32Array((left.length + 1) * width);
  for (let i = left.length - 1; i >= 0; i -= 1) {
    for (let j = right.length - 1; j >= 0; j -= 1) {
      table[i * width + j] =
        left[i] === right[j] ? table[(i + 1) * width + j + 1] + 1 : Math.max(table[(i + 1) * width + j], table[i * width + j + 1]);
    }
  }
  return table;
}

function matchMiddle(left: readonly string[], right: readonly string[], out: RowList) {
  if (left.length * right.length > LIMITS.cells) {
    out.addAll("left", left);
    out.addAll("right", right);
    return;
  }
  const table = suffixTable(left, right);
  const width = right.length + 1;
  let i = 0;
  let j = 0;
  while (i < left.length && j < right.length) {
    if (left[i] === right[j]) {
      out.add("same", left[i]);
      i += 1;
      j += 1;
    } else if (table[(i + 1) * width + j] >= table[i * width + j + 1]) out.add("left", left[i++]);
    else out.add("right", right[j++]);
  }
  out.addAll("left", left.slice(i));
  out.addAll("right", right.slice(j));
}

export function diffLines(leftText: string, rightText: string): TextDiff {
  const left = lines(leftText);
  const right = lines(rightText);
  let head = 0;
  while (head < left.length && head < right.length && left[head] === right[head]) head += 1;
  let tail = 0;
  while (tail < left.length - head && tail < right.length - head && left[left.length - 1 - tail] === right[right.length - 1 - tail]) tail += 1;
  const out = new RowList();
  out.addAll("same", left.slice(0, head));
  matchMiddle(left.slice(head, left.length - tail), right.slice(head, right.length - tail), out);
  out.addAll("same", left.slice(left.length - tail));
  return { kind: "text", rows: out.rows, rowsCut: out.cut, changed: out.changed };
}
