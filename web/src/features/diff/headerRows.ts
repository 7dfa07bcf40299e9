// The header comparison: both lists grouped by name, in the merged key order.
export interface HeaderRow {
  name: string;
  other: string | null;
  mine: string | null;
  ignored: boolean;
  differs: boolean;
}

function grouped(headers: [string, string][]): Map<string, { name: string; value: string }> {
  const groups = new Map<string, { name: string; value: string }>();
  for (const [name, value] of headers) {
    const key = name.toLowerCase();
    const group = groups.get(key);
    if (group) group.value += `\n${value}`;
    else groups.set(key, { name, value });
  }
  return groups;
}

// This side's names in order; each name only the other side has follows the one before it there.
export function mergedOrder(left: string[], right: string[]): string[] {
  const order = [...right];
  const known = new Set(right);
  let after: string | null = null;
  for (const key of left) {
    if (known.has(key)) {
      after = key;
      continue;
    }
    const at = after === null ? 0 : order.indexOf(after) + 1;
    order.splice(at, 0, key);
    known.add(key);
    after = key;
  }
  return order;
}

export function headerRows(other: [string, string][], mine: [string, string][], ignored: string[]): HeaderRow[] {
  const left = grouped(other);
  const right = grouped(mine);
  return mergedOrder([...left.keys()], [...right.keys()]).map((key) => {
    const otherValue = left.get(key)?.value ?? null;
    const mineValue = right.get(key)?.value ?? null;
    const skip = ignored.includes(key);
    return { name: right.get(key)?.name ?? left.get(key)!.name, other: otherValue, mine: mineValue, ignored: skip, differs: !skip && otherValue !== mineValue };
  });
}

export const statusDiffers = (other: { status: number; statusText: string }, mine: { status: number; statusText: string }): boolean =>
  other.status !== mine.status || (other.statusText !== "" && other.statusText !== mine.statusText);
