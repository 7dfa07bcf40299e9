// Every open thing is a tab: a draft beside the saved version, for the kinds that have one.
import type { CollectionData, FolderData, RequestData, Variable } from "../../../core/contract";

interface TabBase {
  id: string;
  preview: boolean;
  name: string;
  savedName: string;
}

export interface RequestTab extends TabBase {
  kind: "request";
  itemId: string | null;
  collectionId: string | null;
  parentId: string | null;
  loading: boolean;
  lastHistoryId: number | null;
  lastExecId: string | null;
  panel: string | null;
  // The chosen panel of the response side.
  responsePanel?: string | null;
  // The JSONPath filter of the body: null (or absent) while closed, else its expression.
  jsonFilter?: string | null;
  // The saved example shown in place of the response (its index), and a number raised
  // when the request's examples changed from outside.
  example?: number | null;
  exampleRevision?: number;
  changedOnDisk: boolean;
  changedByAgent: boolean;
  draft: RequestData;
  saved: RequestData;
}

export interface FolderTab extends TabBase {
  kind: "folder";
  itemId: string;
  collectionId: string;
  parentId: string | null;
  changedOnDisk: boolean;
  draft: FolderData;
  saved: FolderData;
}

export interface CollectionTab extends TabBase {
  kind: "collection";
  collectionId: string;
  panel: string | null;
  changedOnDisk: boolean;
  draft: CollectionData;
  saved: CollectionData;
}

export interface EnvironmentTab extends TabBase {
  kind: "environment";
  envId: string;
  isGlobal: boolean;
  changedOnDisk: boolean;
  draft: Variable[];
  saved: Variable[];
}

export interface TargetTab extends TabBase {
  kind: "runner" | "schedule" | "load";
  collectionId: string;
  folderId: string | null;
}

export interface DocsTab extends TabBase {
  kind: "docs";
  collectionId: string;
  focus: string | null;
}

export interface MockTab extends TabBase {
  kind: "mock";
  collectionId: string;
}

export type Tab = RequestTab | FolderTab | CollectionTab | EnvironmentTab | TargetTab | DocsTab | MockTab;
export type EditableTab = RequestTab | FolderTab | CollectionTab | EnvironmentTab;

export const hasDraft = (tab: Tab): tab is EditableTab =>
  tab.kind === "request" || tab.kind === "folder" || tab.kind === "collection" || tab.kind === "environment";

// Tab objects are replaced on every change, so a cache by object never goes stale.
const dirtyCache = new WeakMap<Tab, boolean>();

export function isDirty(tab: Tab): boolean {
  const known = dirtyCache.get(tab);
  if (known !== undefined) return known;
  const dirty =
    hasDraft(tab) &&
    !(tab.kind === "request" && tab.loading) &&
    (tab.name !== tab.savedName || JSON.stringify(tab.draft) !== JSON.stringify(tab.saved));
  dirtyCache.set(tab, dirty);
  return dirty;
}

// The method as the tab bar shows it.
export function shortMethod(method: string): string {
  const upper = method.toUpperCase();
  if (upper === "DELETE") return "DEL";
  if (upper === "OPTIONS") return "OPT";
  return upper.length > 6 ? upper.slice(0, 5) : upper;
}
