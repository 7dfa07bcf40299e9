// The scripts of one send: collection, folders from the top down, then the
// request, each non-blank one with its label.
import type { Scripts } from "../core/contract";
import { translate } from "../i18n";
import type { ScriptSource } from "../scripts";
import { useWorkspace } from "../stores/workspace";

export interface ScriptsChain {
  prerequest: ScriptSource[];
  test: ScriptSource[];
}

// Stored documents name the pre-request script "prerequest"; older ones "pre".
const preOf = (scripts: Scripts | null | undefined) => (scripts?.prerequest ?? (scripts as { pre?: string } | null | undefined)?.pre ?? "").toString();
const testOf = (scripts: Scripts | null | undefined) => (scripts?.test ?? "").toString();

export function scriptsChainOf(collectionId: string | null, parentId: string | null, own: Scripts | null | undefined): ScriptsChain {
  const { collections, items } = useWorkspace.getState();
  const members: { source: string; scripts: Scripts | null | undefined }[] = [];
  const collection = collectionId ? collections[collectionId] : undefined;
  if (collection) members.push({ source: translate("Collection “{name}”", { name: collection.name }), scripts: collection.data?.scripts });
  const folders: { source: string; scripts: Scripts | null }[] = [];
  const seen = new Set<string>();
  for (let id = parentId; id && !seen.has(id); id = items[id]?.parentId ?? null) {
    seen.add(id);
    const folder = items[id];
    if (folder) folders.unshift({ source: translate("Folder “{name}”", { name: folder.name }), scripts: folder.scripts });
  }
  members.push(...folders, { source: translate("Request"), scripts: own });
  const pick = (read: (scripts: Scripts | null | undefined) => string) =>
    members.filter((member) => read(member.scripts).trim() !== "").map((member) => ({ source: member.source, code: read(member.scripts) }));
  return { prerequest: pick(preOf), test: pick(testOf) };
}
