// The stored documents a scope searches: requests and folders as the tree reaches them, then environments.
import type { FolderRecord, RequestRecord } from "../../core/contract";
import { coreApi } from "../../core/current";
import { translate } from "../../i18n";
import { namePathOf, useWorkspace } from "../../stores/workspace";
import type { Target } from "./hits";

export type Scope =
  | { kind: "everywhere" }
  | { kind: "collections" }
  | { kind: "collection"; id: string }
  | { kind: "folder"; id: string }
  | { kind: "variables" }
  | { kind: "environment"; id: string };

export const scopeKey = (scope: Scope) => ("id" in scope ? `${scope.kind}:${scope.id}` : scope.kind);

const searchesTree = (scope: Scope) => scope.kind === "everywhere" || scope.kind === "collections" || scope.kind === "collection" || scope.kind === "folder";
const searchesVariables = (scope: Scope) => scope.kind === "everywhere" || scope.kind === "variables" || scope.kind === "environment";

interface Records {
  requests: Map<string, RequestRecord>;
  folders: Map<string, FolderRecord>;
}

function walk(id: string, records: Records, out: Target[]): void {
  const { children } = useWorkspace.getState();
  const request = records.requests.get(id);
  if (request) {
    out.push({ kind: "request", id, name: request.name, doc: request.data, place: namePathOf(request.collectionId, request.parentId).join(" › "), method: request.data.method });
    return;
  }
  const folder = records.folders.get(id);
  if (folder) out.push({ kind: "folder", id, name: folder.name, doc: folder.data, place: namePathOf(folder.collectionId, folder.parentId).join(" › ") });
  for (const child of children[id] ?? []) walk(child, records, out);
}

async function treeTargets(scope: Scope): Promise<Target[]> {
  const { collections, collectionOrder, items, children } = useWorkspace.getState();
  if (scope.kind === "folder" && !items[scope.id]) return [];
  const collectionId = scope.kind === "folder" ? items[scope.id].collectionId : scope.kind === "collection" ? scope.id : null;
  const answer = await coreApi().records(collectionId);
  const records = { requests: new Map(answer.requests.map((row) => [row.id, row])), folders: new Map(answer.folders.map((row) => [row.id, row])) };
  const out: Target[] = [];
  if (scope.kind === "folder") {
    walk(scope.id, records, out);
    return out;
  }
  for (const id of collectionOrder) {
    if (collectionId !== null && id !== collectionId) continue;
    const collection = collections[id];
    out.push({ kind: "collection", id, name: collection.name, doc: collection.data, place: translate("Collection") });
    for (const child of children[`c:${id}`] ?? []) walk(child, records, out);
  }
  return out;
}

function variableTargets(scope: Scope): Target[] {
  const { environments, globals } = useWorkspace.getState();
  const all = [...environments, ...(globals ? [globals] : [])];
  return all
    .filter((environment) => scope.kind !== "environment" || environment.id === scope.id)
    .map((environment) => ({
      kind: "environment" as const,
      id: environment.id,
      name: environment.isGlobal ? translate("Globals") : environment.name,
      doc: environment.variables,
      place: environment.isGlobal ? "" : translate("Environment"),
      isGlobal: environment.isGlobal,
    }));
}

export async function gather(scope: Scope): Promise<Target[]> {
  const tree = searchesTree(scope) ? await treeTargets(scope) : [];
  return [...tree, ...(searchesVariables(scope) ? variableTargets(scope) : [])];
}
