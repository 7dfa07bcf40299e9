// A replacement or an undo written in one `save_changes` batch, then the workspace and clean tabs reloaded.
import type { Changes, KeyValue, RequestData, Variable } from "../../core/contract";
import { coreApi } from "../../core/current";
import { mergeParams, syncPathVariables } from "../../requests/urlParts";
import { isDirty, refreshAfterSync, type Tab } from "../../stores/tabs";
import { useWorkspace } from "../../stores/workspace";
import { replacedDocument, type Group, type Hit, type Target } from "./hits";

export interface Written {
  target: Target;
  doc: unknown;
}

const shows = (tab: Tab, target: Target) =>
  (tab.kind === "request" && target.kind === "request" && tab.itemId === target.id) ||
  (tab.kind === "folder" && target.kind === "folder" && tab.itemId === target.id) ||
  (tab.kind === "collection" && target.kind === "collection" && tab.collectionId === target.id) ||
  (tab.kind === "environment" && target.kind === "environment" && tab.envId === target.id);

// Targets shown in an open tab with unsaved changes are never written.
export const blockedKeys = (groups: Group[], tabs: Tab[]) =>
  new Set(groups.filter((group) => tabs.some((tab) => isDirty(tab) && shows(tab, group.target))).map((group) => group.key));

// A new URL makes the query rows again (disabled rows kept) and syncs the path variables.
function withUrlSynced(before: RequestData, after: RequestData): RequestData {
  if (before.url === after.url) return after;
  const params = (after.params ?? []) as KeyValue[];
  const oldEnabled = params.filter((row) => row.enabled !== false);
  let next = mergeParams(after.url, params);
  const newEnabled = next.filter((row) => row.enabled !== false);
  if (newEnabled.length === oldEnabled.length) {
    let at = 0;
    next = next.map((row) => (row.enabled === false ? row : { ...row, description: row.description ?? oldEnabled[at++]?.description }));
  }
  const oldPath = ((after.pathVariables ?? []) as KeyValue[]);
  let path = syncPathVariables(after.url, oldPath);
  if (path.length === oldPath.length) path = path.map((row, at) => (oldPath.some((old) => old.key === row.key) ? row : { ...oldPath[at], key: row.key }));
  return { ...after, params: next, pathVariables: path };
}

export function replacements(groups: Group[], selected: (hit: Hit) => boolean, blocked: Set<string>): { written: Written[]; matches: number } {
  const written: Written[] = [];
  let matches = 0;
  for (const group of groups) {
    if (blocked.has(group.key) || !group.hits.some(selected)) continue;
    const result = replacedDocument(group, selected);
    if (!result) continue;
    const doc = group.target.kind === "request" ? withUrlSynced(group.target.doc as RequestData, result.doc as RequestData) : result.doc;
    written.push({ target: group.target, doc });
    matches += result.count;
  }
  return { written, matches };
}

function changesOf(written: Written[]): Changes {
  const of = (kind: Target["kind"]) => written.filter((entry) => entry.target.kind === kind).map((entry) => ({ id: entry.target.id, data: entry.doc }));
  return {
    requests: of("request") as Changes["requests"],
    folders: of("folder") as Changes["folders"],
    collections: of("collection") as Changes["collections"],
    environments: of("environment") as { id: string; data: Variable[] }[],
  };
}

export async function writeChanges(written: Written[]): Promise<void> {
  await coreApi().saveChanges(changesOf(written));
  const workspace = useWorkspace.getState();
  workspace.apply(await coreApi().loadWorkspace());
  const { items } = useWorkspace.getState();
  const collectionIds = new Set<string>();
  for (const { target } of written) {
    if (target.kind === "collection") collectionIds.add(target.id);
    if (target.kind === "request" || target.kind === "folder") {
      const row = items[target.id];
      if (row) collectionIds.add(row.collectionId);
    }
  }
  const environmentIds = written.filter((entry) => entry.target.kind === "environment").map((entry) => entry.target.id);
  await refreshAfterSync([...collectionIds], environmentIds);
}
