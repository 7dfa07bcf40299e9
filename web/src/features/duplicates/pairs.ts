// Groups marked "Not duplicates" are kept as the pairs of their members' ids.
import type { DuplicateGroup } from "../../core/contract";

export const pairKey = (a: string, b: string) => (a < b ? `${a}|${b}` : `${b}|${a}`);

export function groupPairs(group: DuplicateGroup): string[] {
  const ids = group.members.map((member) => member.id);
  return ids.flatMap((id, at) => ids.slice(at + 1).map((other) => pairKey(id, other)));
}

// A group is shown while at least one pair of its members is not ignored.
export const isShown = (group: DuplicateGroup, ignored: ReadonlySet<string>) => groupPairs(group).some((pair) => !ignored.has(pair));

// An unreadable stored value counts as no pairs.
export function readIgnored(text: string | null): Set<string> {
  try {
    const value: unknown = text === null ? [] : JSON.parse(text);
    return new Set(Array.isArray(value) ? value.filter((entry): entry is string => typeof entry === "string") : []);
  } catch {
    return new Set();
  }
}

// What is written: the pairs whose two ids are still items of the workspace.
export function ignoredText(ignored: ReadonlySet<string>, isItem: (id: string) => boolean): string {
  return JSON.stringify([...ignored].filter((pair) => pair.split("|").every(isItem)));
}
