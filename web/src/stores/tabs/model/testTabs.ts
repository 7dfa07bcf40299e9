// Tabs for the tests, with only what each case changes spelled out.
import type { DocsTab, EnvironmentTab, FolderTab, RequestTab, TargetTab } from "./tab";

export const requestTab = (id: string, change: Partial<RequestTab> = {}): RequestTab => ({
  kind: "request",
  id,
  preview: false,
  name: id,
  savedName: id,
  itemId: `item-${id}`,
  collectionId: "c1",
  parentId: null,
  loading: false,
  lastHistoryId: null,
  lastExecId: null,
  panel: null,
  changedOnDisk: false,
  changedByAgent: false,
  draft: { method: "GET", url: "https://example.test" },
  saved: { method: "GET", url: "https://example.test" },
  ...change,
});

export const folderTab = (id: string, itemId: string, change: Partial<FolderTab> = {}): FolderTab => ({
  kind: "folder",
  id,
  preview: false,
  name: id,
  savedName: id,
  itemId,
  collectionId: "c1",
  parentId: null,
  changedOnDisk: false,
  draft: { description: "" },
  saved: { description: "" },
  ...change,
});

export const targetTab = (id: string, kind: TargetTab["kind"], folderId: string | null, collectionId = "c1"): TargetTab => ({
  kind,
  id,
  preview: false,
  name: id,
  savedName: id,
  collectionId,
  folderId,
});

export const docsTab = (id: string, collectionId: string): DocsTab => ({
  kind: "docs",
  id,
  preview: false,
  name: id,
  savedName: id,
  collectionId,
  focus: "f1",
});

export const environmentTab = (id: string, envId: string, isGlobal = false): EnvironmentTab => ({
  kind: "environment",
  id,
  preview: false,
  name: id,
  savedName: id,
  envId,
  isGlobal,
  changedOnDisk: false,
  draft: [],
  saved: [],
});

export const edited = (tab: RequestTab): RequestTab => ({ ...tab, draft: { method: "POST", url: "https://example.test" } });
