// Line by line comparison of two texts: equal head and tail lines are kept, the
// middle is matched by longest common subsequence while its table stays small
// enough, else it is shown as all left lines, then all right lines.
export type LineMark = " " | "−" | "+";
export interface DiffLine {
  mark: LineMark;
  text: string;
}

const tableLimit = 4_000_000;

function middle(left: string[], right: string[]): DiffLine[] {
  if (left.length * right.length > tableLimit) {
    return [...left.map((text) => ({ mark: "−" as const, text })), ...right.map((text) => ({ mark: "+" as const, text }))];
  }
  const width = right.length + 1;
  const longest = new Uint32Array((left.length + 1) * width);
  for (let i = left.length - 1; i >= 0; i--)
    for (let j = right.length - 1; j >= 0; j--)
      longest[i * width + j] = left[i] === right[j] ? longest[(i + 1) * width + j + 1] + 1 : Math.max(longest[(i + 1) * width + j], longest[i * width + j + 1]);
  const lines: DiffLine[] = [];
  let i = 0;
  let j = 0;
  while (i < left.length || j < right.length) {
    if (i < left.length && j < right.length && left[i] === right[j]) {
      lines.push({ mark: " ", text: left[i++] });
      j++;
    } else if (j >= right.length || (i < left.length && longest[(i + 1) * width + j] >= longest[i * width + j + 1])) {
      lines.push({ mark: "−", text: left[i++] });
    } else {
      lines.push({ mark: "+", text: right[j++] });
    }
  }
  return lines;
}

export function diffLines(leftText: string, rightText: string): DiffLine[] {
  const left = leftText.split("\n");
  const right = rightText.split("\n");
  let head = 0;
  while (head < left.length && head < right.length && left[head] === right[head]) head++;
  let tail = 0;
  while (tail < left.length - head && tail < right.length - head && left[left.length - 1 - tail] === right[right.length - 1 - tail]) tail++;
  const same = (text: string): DiffLine => ({ mark: " ", text });
  return [
    ...left.slice(0, head).map(same),
    ...middle(left.slice(head, left.length - tail), right.slice(head, right.length - tail)),
    ...left.slice(left.length - tail).map(same),
  ];
}
