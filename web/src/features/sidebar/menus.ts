// The context menus of the tree's rows.
import { translate } from "../../i18n";
import { useUi, type MenuItem } from "../../stores/ui";
import type { CollectionMenuItems } from "../../ui/feature";
import { useWorkspace } from "../../stores/workspace";
import { openCollection, openDocs, openFolder, openRequest, openTargetTab } from "../../stores/tabs";
import { addRequest, deleteNode, duplicateItem, newFolder } from "./actions";
import { exportCollection } from "./exportActions";
import type { TreeRow } from "./model/treeRows";

const item = (label: string, onSelect: () => void, extra: Partial<Extract<MenuItem, { label: string }>> = {}): MenuItem => ({
  label,
  onSelect,
  ...extra,
});
const separator: MenuItem = { separator: true };
const rename = (id: string) => item(translate("Rename"), () => useWorkspace.getState().startRename(id), { shortcut: "F2" });
const remove = (id: string) => item(translate("Delete"), () => void deleteNode(id), { danger: true });

// `added`: other features' entries of a collection's menu.
export function rowMenu(row: TreeRow, added: CollectionMenuItems[] = []): MenuItem[] {
  switch (row.type) {
    case "collection":
      return [
        item(translate("Add request"), () => void addRequest(row.id, null)),
        item(translate("Add folder"), () => void newFolder(row.id, null)),
        separator,
        item(translate("Run…"), () => void openTargetTab("runner", row.id, null)),
        item(translate("Run on a schedule…"), () => void openTargetTab("schedule", row.id, null)),
        item(translate("Load test…"), () => void openTargetTab("load", row.id, null)),
        item(translate("Collection settings"), () => openCollection(row.id)),
        item(translate("Variables"), () => openCollection(row.id, "variables")),
        // The environments feature's check, asked for by its name with the collection.
        item(translate("Undefined variables…"), () => useUi.getState().openDialog("undefinedVariables", row.id)),
        item(translate("Documentation"), () => openDocs(row.id)),
        ...added.flatMap((items) => items(row.id)),
        item(translate("Find duplicates…"), () => openCollection(row.id, "duplicates")),
        // The dialog of the sandbox feature, opened by its name.
        item(translate("Script access…"), () => useUi.getState().openDialog("scriptAccess", row.id)),
        rename(row.id),
        item(translate("Export…"), () => void exportCollection(row.id, row.name)),
        // The find and replace feature's dialog, opened by its name with the scope.
        item(translate("Find and replace…"), () => useUi.getState().openDialog("replace", { kind: "collection", id: row.id })),
        separator,
        remove(row.id),
      ];
    case "folder":
      return [
        item(translate("Add request"), () => void addRequest(row.collectionId, row.id)),
        item(translate("Add folder"), () => void newFolder(row.collectionId, row.id)),
        separator,
        item(translate("Run…"), () => void openTargetTab("runner", row.collectionId, row.id)),
        item(translate("Run on a schedule…"), () => void openTargetTab("schedule", row.collectionId, row.id)),
        item(translate("Load test…"), () => void openTargetTab("load", row.collectionId, row.id)),
        item(translate("Folder settings"), () => void openFolder(row.id)),
        item(translate("Documentation"), () => openDocs(row.collectionId, row.id)),
        rename(row.id),
        item(translate("Duplicate"), () => void duplicateItem(row.id)),
        item(translate("Find and replace…"), () => useUi.getState().openDialog("replace", { kind: "folder", id: row.id })),
        separator,
        remove(row.id),
      ];
    case "request":
      return [
        item(translate("Open in a new tab"), () => void openRequest(row.id, { preview: false })),
        rename(row.id),
        item(translate("Duplicate"), () => void duplicateItem(row.id)),
        // The copy as code feature's dialog, opened by its name with the saved request.
        item(translate("Copy as cURL"), () => useUi.getState().openDialog("copyCode", { itemId: row.id, curl: true })),
        item(translate("Copy as code…"), () => useUi.getState().openDialog("copyCode", { itemId: row.id })),
        separator,
        remove(row.id),
      ];
  }
}
