// The workspace actions the tree and its menus start: each asks the core, then
// brings the workspace store and the open tabs in line with its answer.
import type { CollectionRow, ItemRow, NodeKind } from "../../core/contract";
import { coreApi } from "../../core/current";
import { deferText, translate } from "../../i18n";
import { useUi, withErrorToast } from "../../stores/ui";
import { useWorkspace } from "../../stores/workspace";
import { defaultRequestData, openRequest, useTabs } from "../../stores/tabs";
import { deletion, idsBelow } from "./model/counts";

const workspace = () => useWorkspace.getState();
const ui = () => useUi.getState();

// Asks for a name and creates the collection; answers its row, or nothing.
export async function createCollectionByPrompt(): Promise<CollectionRow | undefined> {
  const name = await ui().promptFor({
    title: translate("New collection"),
    label: translate("Name"),
    value: translate("New collection"),
    okLabel: translate("Create"),
  });
  if (name === null) return undefined;
  return withErrorToast("Cannot create the collection: {error}", async () => {
    const row = await coreApi().createCollection(name.trim());
    workspace().upsertCollection(row);
    workspace().setExpanded(row.id, true);
    workspace().select(row.id);
    return row;
  });
}

export async function newCollection(): Promise<void> {
  if (await createCollectionByPrompt()) ui().set({ section: "collections" });
}

export async function newFolder(collectionId: string, parentId: string | null): Promise<void> {
  const name = await ui().promptFor({
    title: translate("New folder"),
    label: translate("Name"),
    value: translate("New folder"),
    okLabel: translate("Create"),
  });
  if (name === null) return;
  await withErrorToast("Cannot create the folder: {error}", async () => {
    const row = await coreApi().createFolder(collectionId, parentId, name.trim());
    placeNewItem(row);
  });
}

export async function addRequest(collectionId: string, parentId: string | null): Promise<void> {
  await withErrorToast("Cannot create the request: {error}", async () => {
    const row = await coreApi().createRequest(collectionId, parentId, translate("New request"), defaultRequestData());
    placeNewItem(row);
    await openRequest(row.id, { preview: false });
    ui().set({ focusUrl: Date.now() });
  });
}

function placeNewItem(row: ItemRow): void {
  workspace().upsertItem(row);
  workspace().expandTo(row.id);
  workspace().select(row.id);
}

export async function renameNode(kind: NodeKind, id: string, oldName: string, value: string): Promise<void> {
  const name = value.trim();
  if (name === "" || name === oldName) return;
  await withErrorToast("Cannot rename: {error}", async () => {
    await coreApi().renameNode(kind, id, name);
    if (kind === "collection") {
      const collection = workspace().collections[id];
      if (collection) workspace().upsertCollection({ ...collection, name });
    } else {
      const item = workspace().items[id];
      if (item) workspace().upsertItem({ ...item, name });
    }
    useTabs.getState().tabsRenamed(kind === "collection" ? "collection" : "item", id, name);
  });
}

export async function duplicateItem(id: string): Promise<void> {
  await withErrorToast("Cannot duplicate: {error}", async () => {
    const answer = await coreApi().duplicateItem(id);
    workspace().setItems(answer.items);
    workspace().select(answer.id);
  });
}

export interface MoveTo {
  collectionId: string;
  parentId: string | null;
  index: number;
}

export async function moveItem(id: string, to: MoveTo): Promise<void> {
  await withErrorToast("Cannot move: {error}", async () => {
    const items = await coreApi().moveItem(id, to.collectionId, to.parentId, to.index);
    workspace().setItems(items);
    const moved = [id, ...idsBelow(id, workspace().children)];
    useTabs.getState().tabsMoved(moved, workspace().items);
  });
}

// The order is the store's at once; a failed call leaves it there.
export async function reorderCollections(ids: string[]): Promise<void> {
  workspace().setCollectionOrder(ids);
  await withErrorToast("Cannot reorder: {error}", () => coreApi().reorderCollections(ids));
}

const deleteTitles: Record<string, string> = {
  collection: deferText("Delete collection “{name}”?"),
  folder: deferText("Delete folder “{name}”?"),
  request: deferText("Delete request “{name}”?"),
};

export function deleteConfirmation(kind: string, name: string, contained: number) {
  return {
    title: translate(deleteTitles[kind] ?? "Delete item “{name}”?", { name }),
    message:
      contained > 0
        ? translate("It contains {count} item. This cannot be undone.|It contains {count} items. This cannot be undone.", {
            count: contained,
          })
        : translate("This cannot be undone."),
    buttons: [
      { label: translate("Cancel"), value: "cancel" },
      { label: translate("Delete"), value: "delete", kind: "danger" as const },
    ],
  };
}

export async function deleteNode(id: string): Promise<void> {
  const { collections, items } = workspace();
  const removal = deletion(id, workspace());
  if (!removal) return;
  const collection = collections[id];
  const kind = collection ? "collection" : items[id].kind;
  const name = collection?.name ?? items[id].name;
  const choice = await ui().confirmWith(deleteConfirmation(kind, name, removal.contained));
  if (choice !== "delete") return;
  await withErrorToast("Cannot delete: {error}", async () => {
    await coreApi().deleteNode(kind, id);
    if (collection) workspace().removeCollection(id);
    else workspace().removeItem(id);
    useTabs.getState().tabsRemoved(removal.removed, collection ? id : null);
  });
}
