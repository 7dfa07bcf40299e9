// A tab whose saved version changed elsewhere while it had unsaved changes: take
// that version, or keep the changes (now unsaved against it).
import { errorText } from "../../core/errors";
import { translate } from "../../i18n";
import { useUi } from "../ui";
import type { Tab } from "./model/tab";
import { freshCopy } from "./refreshing";
import { useTabs } from "./store";

export async function takeFromDisk(tabId: string, take: boolean): Promise<void> {
  const tab = useTabs.getState().tabs.find((entry) => entry.id === tabId);
  if (!tab) return;
  let fresh;
  try {
    fresh = await freshCopy(tab);
  } catch (error) {
    useUi.getState().toast(translate("Cannot read the version from disk: {error}", { error: errorText(error) }), "error");
    return;
  }
  if (!fresh || !useTabs.getState().tabs.some((entry) => entry.id === tabId)) return;
  const change = take ? { name: fresh.name, savedName: fresh.name, draft: fresh.data, saved: fresh.data } : { savedName: fresh.name, saved: fresh.data };
  useTabs.getState().patch(tabId, { ...change, changedOnDisk: false, changedByAgent: false } as Partial<Tab>);
}
