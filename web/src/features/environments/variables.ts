// The variables table's rules: which rows a search shows and which are shadowed by a later row.
import type { Variable } from "../../core/contract";

export const newVariable = (): Variable => ({ key: "", value: "", enabled: true });

// Of enabled rows sharing a key the lowest one is used; the upper ones are marked as not used.
export function unusedRows(rows: Variable[]): Set<number> {
  const seen = new Set<string>();
  const unused = new Set<number>();
  for (let at = rows.length - 1; at >= 0; at--) {
    const { key, enabled } = rows[at];
    if (!enabled || key === "") continue;
    if (seen.has(key)) unused.add(at);
    else seen.add(key);
  }
  return unused;
}

// A search looks at keys, descriptions and values, but never into a secret value.
export function rowMatches(row: Variable, search: string): boolean {
  const needle = search.trim().toLowerCase();
  if (needle === "") return true;
  const texts = [row.key, row.description ?? "", row.secret ? "" : row.value];
  return texts.some((text) => text.toLowerCase().includes(needle));
}
