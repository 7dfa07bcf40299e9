// The workspace commands over the preview's data, acting as the core acts on the database.
import type { CollectionRow, Environment, FolderData, ItemRow, RequestData, Workspace } from "../core/contract";
import { normaliseFolderDocument } from "../core/documents";
import type { PreviewData, PreviewItem } from "./data";
import type { PreviewModule } from "./transport";

const bySort = <T extends { sort: number }>(a: T, b: T) => a.sort - b.sort;

function itemRow(item: PreviewItem): ItemRow {
  const { id, collectionId, parentId, kind, name, sort, method, url, auth, scripts } = item;
  return { id, collectionId, parentId, kind, name, sort, method, url, auth, scripts };
}

function sortedItems(data: PreviewData): PreviewItem[] {
  return [...data.items.values()].sort((a, b) => a.sort - b.sort || a.createdAt - b.createdAt);
}

export function workspaceOf(data: PreviewData): Workspace {
  return {
    collections: [...data.collections.values()].sort(bySort),
    items: sortedItems(data).map(itemRow),
    environments: [...data.environments.values()].sort(bySort),
  };
}

function siblings(data: PreviewData, collectionId: string, parentId: string | null): PreviewItem[] {
  return sortedItems(data).filter((item) => item.collectionId === collectionId && item.parentId === parentId);
}

function nextSort(list: { sort: number }[]): number {
  return list.reduce((top, entry) => Math.max(top, entry.sort + 1), 0);
}

function needItem(data: PreviewData, id: string): PreviewItem {
  const item = data.items.get(id);
  if (!item) throw `Not found: item ${id}`;
  return item;
}

function needCollection(data: PreviewData, id: string): CollectionRow {
  const collection = data.collections.get(id);
  if (!collection) throw `Not found: collection ${id}`;
  return collection;
}

function subtree(data: PreviewData, id: string): string[] {
  const ids = [id];
  for (const item of sortedItems(data)) if (item.parentId === id) ids.push(...subtree(data, item.id));
  return ids;
}

function folderFields(kind: "folder" | "request", data: RequestData | FolderData) {
  if (kind === "request") {
    const request = data as RequestData;
    return { method: request.method ?? "GET", url: request.url ?? "", auth: null, scripts: null };
  }
  const folder = data as FolderData;
  return { method: null, url: null, auth: folder.auth ?? null, scripts: folder.scripts ?? null };
}

export function addItem(
  data: PreviewData,
  fields: { id?: string; collectionId: string; parentId: string | null; kind: "folder" | "request"; name: string; data: RequestData | FolderData },
): PreviewItem {
  const item: PreviewItem = {
    id: fields.id ?? crypto.randomUUID(),
    collectionId: fields.collectionId,
    parentId: fields.parentId,
    kind: fields.kind,
    name: fields.name,
    sort: nextSort(siblings(data, fields.collectionId, fields.parentId)),
    ...folderFields(fields.kind, fields.data),
    data: fields.data,
    createdAt: Date.now(),
  };
  data.items.set(item.id, item);
  return item;
}

export function addCollection(data: PreviewData, name: string, collectionData: CollectionRow["data"], id: string = crypto.randomUUID()): CollectionRow {
  const row: CollectionRow = { id, name, sort: nextSort([...data.collections.values()]), data: collectionData };
  data.collections.set(row.id, row);
  return row;
}

function checkMoveTarget(data: PreviewData, item: PreviewItem, collectionId: string, parentId: string | null) {
  needCollection(data, collectionId);
  if (parentId === null) return;
  if (parentId === item.id) throw "A folder cannot be moved into itself";
  const target = needItem(data, parentId);
  if (target.kind !== "folder") throw "Items can only be moved into folders";
  if (target.collectionId !== collectionId) throw "Target folder belongs to another collection";
  for (let up = target.parentId; up; up = data.items.get(up)?.parentId ?? null) {
    if (up === item.id) throw "A folder cannot be moved into its own subfolder";
  }
}

function moveItem(data: PreviewData, id: string, collectionId: string, parentId: string | null, index: number) {
  const item = needItem(data, id);
  checkMoveTarget(data, item, collectionId, parentId);
  if (item.collectionId !== collectionId) for (const moved of subtree(data, id)) data.items.get(moved)!.collectionId = collectionId;
  const others = siblings(data, collectionId, parentId).filter((other) => other.id !== id);
  item.parentId = parentId;
  others.splice(Math.min(index, others.length), 0, item);
  others.forEach((entry, position) => (entry.sort = position));
}

function duplicateItem(data: PreviewData, id: string, language: string): string {
  const source = needItem(data, id);
  for (const sibling of siblings(data, source.collectionId, source.parentId)) if (sibling.sort > source.sort) sibling.sort += 1;
  const copyName = language === "ru" ? `${source.name} (копия)` : `${source.name} Copy`;
  const copyTree = (from: PreviewItem, parentId: string | null, name: string, sort: number): string => {
    const copy: PreviewItem = { ...structuredClone(from), id: crypto.randomUUID(), parentId, name, sort, createdAt: Date.now() };
    data.items.set(copy.id, copy);
    for (const child of sortedItems(data)) if (child.parentId === from.id && child.id !== copy.id) copyTree(child, copy.id, child.name, child.sort);
    return copy.id;
  };
  return copyTree(source, source.parentId, copyName, source.sort + 1);
}

function deleteNode(data: PreviewData, kind: string, id: string) {
  if (kind === "collection") {
    data.collections.delete(id);
    for (const item of [...data.items.values()]) if (item.collectionId === id) data.items.delete(item.id);
    return;
  }
  if (data.items.has(id)) for (const gone of subtree(data, id)) data.items.delete(gone);
}

function saveItem(data: PreviewData, id: string, name: string, document: RequestData | FolderData): ItemRow {
  const item = needItem(data, id);
  Object.assign(item, { name, data: document, ...folderFields(item.kind, document) });
  return itemRow(item);
}

function record(item: PreviewItem) {
  return { id: item.id, collectionId: item.collectionId, parentId: item.parentId, name: item.name, data: item.data };
}

function needKind(data: PreviewData, id: string, kind: PreviewItem["kind"]): PreviewItem {
  const item = data.items.get(id);
  if (!item || item.kind !== kind) throw `Not found: ${kind} ${id}`;
  return item;
}

function needEnvironment(data: PreviewData, id: string): Environment {
  const environment = data.environments.get(id);
  if (!environment) throw `Not found: environment ${id}`;
  return environment;
}

export const workspacePreview: PreviewModule = ({ data }) => ({
  load_workspace: () => workspaceOf(data),
  get_request: ({ id }) => record(needKind(data, id, "request")) as ReturnType<typeof record> & { data: RequestData },
  get_folder: ({ id }) => {
    const folder = record(needKind(data, id, "folder"));
    // The core answers a folder's document with its three parts, each with every field.
    return { ...folder, data: normaliseFolderDocument(folder.data) };
  },
  records: ({ collectionId }) => {
    const chosen = sortedItems(data).filter((item) => collectionId === null || item.collectionId === collectionId);
    return {
      requests: chosen.filter((item) => item.kind === "request").map(record) as { id: string; collectionId: string; parentId: string | null; name: string; data: RequestData }[],
      folders: chosen.filter((item) => item.kind === "folder").map(record),
    };
  },
  create_collection: ({ name, data: document }) => addCollection(data, name, document ?? {}),
  save_collection: ({ id, name, data: document }) => Object.assign(needCollection(data, id), { name, data: document }),
  create_request: ({ collectionId, parentId, name, data: document }) => {
    needCollection(data, collectionId);
    return itemRow(addItem(data, { collectionId, parentId, kind: "request", name, data: document }));
  },
  create_folder: ({ collectionId, parentId, name }) => {
    needCollection(data, collectionId);
    return itemRow(addItem(data, { collectionId, parentId, kind: "folder", name, data: {} }));
  },
  save_request: ({ id, name, data: document }) => saveItem(data, id, name, document),
  save_folder: ({ id, name, data: document }) => saveItem(data, id, name, document),
  move_item: ({ id, collectionId, parentId, index }) => {
    moveItem(data, id, collectionId, parentId, index);
    return workspaceOf(data).items;
  },
  duplicate_item: ({ id }) => {
    const copy = duplicateItem(data, id, (data.extra.get("language") as string | undefined) ?? "en");
    return { id: copy, items: workspaceOf(data).items };
  },
  rename_node: ({ kind, id, name }) => {
    const target = kind === "collection" ? data.collections.get(id) : data.items.get(id);
    if (target) target.name = name;
    return null;
  },
  reorder_collections: ({ ids }) => {
    ids.forEach((id, position) => {
      const collection = data.collections.get(id);
      if (collection) collection.sort = position;
    });
    return null;
  },
  delete_node: ({ kind, id }) => {
    deleteNode(data, kind, id);
    return null;
  },
  // All or nothing, as the core's one transaction; a missing list changes nothing.
  save_changes: ({ changes }) => {
    const requests = (changes.requests ?? []).map(({ id, data: document }) => [needKind(data, id, "request"), document] as const);
    const folders = (changes.folders ?? []).map(({ id, data: document }) => [needKind(data, id, "folder"), document] as const);
    const collections = (changes.collections ?? []).map(({ id, data: document }) => [needCollection(data, id), document] as const);
    const environments = (changes.environments ?? []).map(({ id, data: variables }) => [needEnvironment(data, id), variables] as const);
    for (const [item, document] of [...requests, ...folders]) saveItem(data, item.id, item.name, document);
    for (const [collection, document] of collections) collection.data = document;
    for (const [environment, variables] of environments) environment.variables = variables;
    return null;
  },
  create_environment: ({ name, variables }) => {
    const others = [...data.environments.values()].filter((environment) => !environment.isGlobal);
    const environment: Environment = { id: crypto.randomUUID(), name, isGlobal: false, sort: nextSort(others), variables: variables ?? [] };
    data.environments.set(environment.id, environment);
    return environment;
  },
  save_environment: ({ id, name, variables }) => Object.assign(needEnvironment(data, id), { name, variables }),
  delete_environment: ({ id }) => {
    data.environments.delete(id);
    return null;
  },
});

export const kvPreview: PreviewModule = ({ data }) => ({
  kv_get: ({ key }) => data.kv.get(key) ?? null,
  kv_set: ({ key, value }) => {
    data.kv.set(key, value);
    return null;
  },
});
