// What the browser preview holds in memory for the life of the page.
import type { CollectionRow, Environment, FolderData, ItemRow, RequestData } from "../core/contract";

export interface PreviewItem extends ItemRow {
  data: RequestData | FolderData;
  createdAt: number;
}

export interface PreviewData {
  collections: Map<string, CollectionRow>;
  items: Map<string, PreviewItem>;
  environments: Map<string, Environment>;
  kv: Map<string, string>;
  // Whether the sample workspace is planted: feature areas then start with their own samples.
  sample: boolean;
  // Feature areas keep their own preview state here, under their own key.
  extra: Map<string, unknown>;
}

export function emptyPreviewData(): PreviewData {
  // The global variables are there from the start, as in the core's new database.
  const globals: Environment = { id: "globals", name: "Globals", isGlobal: true, sort: -1, variables: [] };
  return { collections: new Map(), items: new Map(), environments: new Map([[globals.id, globals]]), kv: new Map(), sample: false, extra: new Map() };
}

// A feature's own slot of preview state, made on first use.
export function previewSlot<T>(data: PreviewData, key: string, make: () => T): T {
  if (!data.extra.has(key)) data.extra.set(key, make());
  return data.extra.get(key) as T;
}
