// Opening things in tabs: an open tab of the same target is activated,
// otherwise a new one is added.
import type { RequestData } from "../../core/contract";
import { coreApi } from "../../core/current";
import { errorText } from "../../core/errors";
import { translate } from "../../i18n";
import { useUi, withErrorToast } from "../ui";
import { useWorkspace } from "../workspace";
import type { CollectionTab, DocsTab, EnvironmentTab, FolderTab, MockTab, RequestTab, Tab, TargetTab } from "./model/tab";
import { normaliseRequest } from "./requestDocument";
import { useTabs } from "./store";

const tabs = () => useTabs.getState();

function findTab<T extends Tab>(match: (tab: Tab) => tab is T): T | undefined {
  return tabs().tabs.find(match);
}

export function requestTabFields(): Omit<RequestTab, "id" | "preview" | "name" | "savedName" | "draft" | "saved"> {
  return {
    kind: "request",
    itemId: null,
    collectionId: null,
    parentId: null,
    loading: false,
    lastHistoryId: null,
    lastExecId: null,
    panel: null,
    changedOnDisk: false,
    changedByAgent: false,
  };
}

export async function openRequest(itemId: string, { preview = true }: { preview?: boolean } = {}): Promise<void> {
  const open = findTab((t): t is RequestTab => t.kind === "request" && t.itemId === itemId);
  if (open) {
    tabs().activate(open.id);
    if (!preview && open.preview) tabs().patch(open.id, { preview: false });
    return;
  }
  const row = useWorkspace.getState().items[itemId];
  const id = crypto.randomUUID();
  const draft = normaliseRequest({ method: row?.method ?? "GET", url: row?.url ?? "" });
  tabs().add({
    ...requestTabFields(),
    id,
    preview,
    name: row?.name ?? "",
    savedName: row?.name ?? "",
    itemId,
    collectionId: row?.collectionId ?? null,
    parentId: row?.parentId ?? null,
    loading: true,
    draft,
    saved: draft,
  });
  try {
    const record = await coreApi().getRequest(itemId);
    const document = normaliseRequest(record.data);
    tabs().patch(id, {
      loading: false,
      draft: document,
      saved: document,
      name: record.name,
      savedName: record.name,
      collectionId: record.collectionId,
      parentId: record.parentId,
    } as Partial<RequestTab>);
  } catch (error) {
    tabs().close(id);
    useUi.getState().toast(translate("Cannot open the request: {error}", { error: errorText(error) }), "error");
  }
}

export async function openFolder(itemId: string): Promise<void> {
  const open = findTab((t): t is FolderTab => t.kind === "folder" && t.itemId === itemId);
  if (open) {
    tabs().activate(open.id);
    tabs().patch(open.id, { preview: false });
    return;
  }
  await withErrorToast("Cannot open the folder: {error}", async () => {
    const record = await coreApi().getFolder(itemId);
    tabs().add({
      kind: "folder",
      id: crypto.randomUUID(),
      preview: false,
      name: record.name,
      savedName: record.name,
      itemId,
      collectionId: record.collectionId,
      parentId: record.parentId,
      changedOnDisk: false,
      draft: record.data,
      saved: record.data,
    });
  });
}

export function openCollection(collectionId: string, panel: string | null = null): void {
  const open = findTab((t): t is CollectionTab => t.kind === "collection" && t.collectionId === collectionId);
  if (open) {
    tabs().activate(open.id);
    if (panel) tabs().patch(open.id, { panel } as Partial<CollectionTab>);
    return;
  }
  const collection = useWorkspace.getState().collections[collectionId];
  if (!collection) return;
  tabs().add({
    kind: "collection",
    id: crypto.randomUUID(),
    preview: false,
    name: collection.name,
    savedName: collection.name,
    collectionId,
    panel,
    changedOnDisk: false,
    draft: collection.data,
    saved: collection.data,
  });
}

// One documentation tab per collection; `focus` asks it to show that folder or request.
export function openDocs(collectionId: string, focus: string | null = null): void {
  const open = findTab((t): t is DocsTab => t.kind === "docs" && t.collectionId === collectionId);
  if (open) {
    tabs().activate(open.id);
    if (focus) tabs().patch(open.id, { focus } as Partial<DocsTab>);
    return;
  }
  const collection = useWorkspace.getState().collections[collectionId];
  if (!collection) return;
  tabs().add({ kind: "docs", id: crypto.randomUUID(), preview: false, name: collection.name, savedName: collection.name, collectionId, focus });
}

// One runner or schedule tab per collection or folder.
export function openTargetTab(kind: TargetTab["kind"], collectionId: string, folderId: string | null): string | null {
  const open = findTab((t): t is TargetTab => t.kind === kind && t.collectionId === collectionId && t.folderId === folderId);
  if (open) {
    tabs().activate(open.id);
    return open.id;
  }
  const { collections, items } = useWorkspace.getState();
  const name = folderId ? items[folderId]?.name : collections[collectionId]?.name;
  if (name === undefined) return null;
  const id = crypto.randomUUID();
  tabs().add({ kind, id, preview: false, name, savedName: name, collectionId, folderId });
  return id;
}

export function openEnvironment(envId: string): void {
  const open = findTab((t): t is EnvironmentTab => t.kind === "environment" && t.envId === envId);
  if (open) return tabs().activate(open.id);
  const { environments, globals } = useWorkspace.getState();
  const environment = globals?.id === envId ? globals : environments.find((e) => e.id === envId);
  if (!environment) return;
  tabs().add({
    kind: "environment",
    id: crypto.randomUUID(),
    preview: false,
    name: environment.name,
    savedName: environment.name,
    envId,
    isGlobal: environment.isGlobal,
    changedOnDisk: false,
    draft: environment.variables,
    saved: environment.variables,
  });
}

// The collection's mock server tab, one per collection.
export function openMock(collectionId: string): void {
  const open = findTab((t): t is MockTab => t.kind === "mock" && t.collectionId === collectionId);
  if (open) return tabs().activate(open.id);
  const collection = useWorkspace.getState().collections[collectionId];
  if (!collection) return;
  tabs().add({ kind: "mock", id: crypto.randomUUID(), preview: false, name: collection.name, savedName: collection.name, collectionId });
}

export function newRequest(
  document: Partial<RequestData> = {},
  { name, collectionId = null, parentId = null }: { name?: string; collectionId?: string | null; parentId?: string | null } = {},
): string {
  const draft = normaliseRequest(document);
  const tabName = name ?? (draft.protocol === "websocket" ? translate("Untitled WebSocket") : translate("Untitled request"));
  const id = crypto.randomUUID();
  tabs().add({ ...requestTabFields(), id, preview: false, name: tabName, savedName: tabName, collectionId, parentId, draft, saved: draft });
  useUi.getState().set({ focusUrl: Date.now() });
  return id;
}

// An edit of a request's draft pins its tab; a loading tab cannot be edited.
export function editDraft(tabId: string, change: (draft: RequestData) => RequestData): void {
  const tab = tabs().tabs.find((t) => t.id === tabId);
  if (!tab || tab.kind !== "request" || tab.loading) return;
  const draft = change(tab.draft);
  if (draft === tab.draft) return;
  tabs().patch(tabId, { draft, preview: false });
}

export function patchTab(tabId: string, change: Partial<Tab>): void {
  tabs().patch(tabId, { ...change, preview: false });
}
