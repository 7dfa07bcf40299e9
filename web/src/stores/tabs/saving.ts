// Saving a tab through the core, and closing tabs without losing unsaved work.
import { coreApi } from "../../core/current";
import { translate } from "../../i18n";
import { useUi, withErrorToast } from "../ui";
import { useWorkspace } from "../workspace";
import { isDirty, type Tab } from "./model/tab";
import { useTabs } from "./store";

// The Save request dialog's field in the ui store: the id of the tab it saves.
export const saveRequestDialog = "saveRequest";

const saveName = (tab: Tab) => tab.name.trim() || tab.savedName || translate("Untitled");

async function saveToCore(tab: Tab, name: string): Promise<boolean> {
  const workspace = useWorkspace.getState();
  const api = coreApi();
  switch (tab.kind) {
    case "request": {
      if (tab.itemId === null || !workspace.items[tab.itemId]) {
        useUi.getState().openDialog(saveRequestDialog, tab.id);
        return false;
      }
      workspace.upsertItem(await api.saveRequest(tab.itemId, name, tab.draft));
      break;
    }
    case "folder":
      workspace.upsertItem(await api.saveFolder(tab.itemId, name, tab.draft));
      break;
    case "collection":
      workspace.upsertCollection(await api.saveCollection(tab.collectionId, name, tab.draft));
      break;
    case "environment": {
      const saved = await api.saveEnvironment(tab.envId, tab.isGlobal ? "Globals" : name, tab.draft);
      workspace.upsertEnvironment(saved);
      name = saved.name;
      break;
    }
    default:
      return true;
  }
  const current = useTabs.getState().tabs.find((t) => t.id === tab.id);
  if (current && "draft" in current) {
    useTabs.getState().patch(tab.id, { saved: tab.draft, name, savedName: name } as Partial<Tab>);
  }
  return true;
}

// Answers whether the tab is saved now.
export async function saveTab(tabId: string): Promise<boolean> {
  const tab = useTabs.getState().tabs.find((t) => t.id === tabId);
  if (!tab) return false;
  const saved = await withErrorToast("Cannot save: {error}", () => saveToCore(tab, saveName(tab)));
  return saved === true;
}

// Answers whether the tab closed.
export async function closeTab(tabId: string): Promise<boolean> {
  const tab = useTabs.getState().tabs.find((t) => t.id === tabId);
  if (!tab) return true;
  if (isDirty(tab)) {
    useTabs.getState().activate(tabId);
    const choice = await useUi.getState().confirmWith({
      title: translate("Save changes to “{name}”?", { name: tab.name }),
      message: translate("Your changes will be lost if you close the tab without saving."),
      buttons: [
        { label: translate("Don’t save"), value: "discard", kind: "danger" },
        { label: translate("Cancel"), value: "cancel" },
        { label: translate("Save"), value: "save", kind: "primary" },
      ],
    });
    if (choice === "cancel") return false;
    if (choice === "save" && !(await saveTab(tabId))) return false;
  }
  // A running send's response carries its execId.
  const running = useTabs.getState().responses[tabId] as { execId?: string } | undefined;
  if (running?.execId) void coreApi().cancelRequest(running.execId).catch(() => {});
  useTabs.getState().close(tabId);
  return true;
}

// Closes one after another and stops at the first tab that stays open.
export async function closeTabs(ids: string[]): Promise<boolean> {
  for (const id of ids) if (!(await closeTab(id))) return false;
  return true;
}
