// What the request head's More menu does besides the copies other features answer.
import { coreApi } from "../../../core/current";
import { t } from "../../../i18n";
import { openRequest, type RequestTab } from "../../../stores/tabs";
import { useUi, withErrorToast } from "../../../stores/ui";
import { useWorkspace } from "../../../stores/workspace";
import { copyText } from "../../../ui/clipboard";

export async function copyUrl(url: string): Promise<void> {
  const copied = await withErrorToast("Cannot copy: {error}", () => copyText(url).then(() => true));
  if (copied) useUi.getState().toast(t("URL copied"), "success");
}

export function showInSidebar(itemId: string): void {
  const workspace = useWorkspace.getState();
  workspace.expandTo(itemId);
  workspace.select(itemId);
  useUi.getState().set({ section: "collections" });
}

// A new request "{name} Copy" made from the draft beside the original, opened in its own tab.
export async function saveAsCopy(tab: RequestTab): Promise<void> {
  if (!tab.collectionId) return;
  const { collectionId, parentId } = tab;
  const row = await withErrorToast("Cannot save: {error}", () => coreApi().createRequest(collectionId, parentId, t("{name} Copy", { name: tab.name }), tab.draft));
  if (!row) return;
  useWorkspace.getState().upsertItem(row);
  await openRequest(row.id, { preview: false });
}
