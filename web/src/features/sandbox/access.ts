// What a collection's scripts may reach beyond their own request, kept in its settings.
import { coreApi } from "../../core/current";
import type { CollectionData } from "../../core/contract";
import { errorText } from "../../core/errors";
import { t } from "../../i18n";
import { grantsOf, type ScriptGrants } from "../../scripts";
import { useUi } from "../../stores/ui";
import { useWorkspace } from "../../stores/workspace";

export const scriptAccessDialog = "scriptAccess";

export function openScriptAccess(collectionId: string): void {
  useUi.getState().openDialog(scriptAccessDialog, collectionId);
}

export function collectionGrants(collectionId: string): ScriptGrants {
  const data = useWorkspace.getState().collections[collectionId]?.data as CollectionData | undefined;
  return grantsOf(data?.settings as Record<string, unknown> | undefined);
}

// "a.test, .b.test\nc.test" as the listed domains, lower case, without leading dots.
export function parseDomains(text: string): string[] {
  const domains = text
    .split(/[\s,]+/)
    .map((domain) => domain.trim().replace(/^\.+/, "").toLowerCase())
    .filter(Boolean);
  return [...new Set(domains)];
}

export async function saveScriptAccess(collectionId: string, grants: ScriptGrants): Promise<boolean> {
  const collection = useWorkspace.getState().collections[collectionId];
  if (!collection) return false;
  const data = collection.data as CollectionData;
  const settings = { ...((data.settings as Record<string, unknown> | undefined) ?? {}), scriptVault: grants.vault, scriptCookieDomains: grants.cookieDomains };
  try {
    const row = await coreApi().saveCollection(collectionId, collection.name, { ...data, settings });
    useWorkspace.getState().upsertCollection(row);
    return true;
  } catch (error) {
    useUi.getState().toast(t("Cannot save: {error}", { error: errorText(error) }), "error");
    return false;
  }
}
