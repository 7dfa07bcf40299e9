// The browser preview counts the {{name}} references in every text of a collection's
// documents: how often each name occurs, and in how many of the collection and its items.
import type { VariableUse } from "../../core/contract";
import type { PreviewModule } from "../../preview/transport";
import { referencePattern } from "../../variables";

function textsOf(value: unknown): string[] {
  if (typeof value === "string") return [value];
  if (value && typeof value === "object") return Object.values(value).flatMap(textsOf);
  return [];
}

export const preview: PreviewModule = ({ data }) => ({
  variable_usage: ({ collectionId }) => {
    const collection = data.collections.get(collectionId);
    if (!collection) throw `Not found: collection ${collectionId}`;
    const documents = [collection.data, ...[...data.items.values()].filter((item) => item.collectionId === collectionId).map((item) => item.data)];
    const usage = new Map<string, VariableUse>();
    for (const document of documents) {
      const seen = new Set<string>();
      for (const text of textsOf(document))
        for (const [, name] of text.matchAll(referencePattern())) {
          const use = usage.get(name) ?? { name, count: 0, items: 0 };
          use.count += 1;
          if (!seen.has(name)) use.items += 1;
          seen.add(name);
          usage.set(name, use);
        }
    }
    return [...usage.values()].sort((a, b) => b.items - a.items || (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
  },
});
