// The scopes of the page's current sources: a send's (`scopeFor`) and the one a tab's editors use (`useScope`).
import { useMemo } from "react";
import { useWorkspace, type WorkspaceData } from "../stores/workspace";
import { buildScope } from "./build";
import type { VariableScope } from "./scope";

type Sources = Pick<WorkspaceData, "environments" | "globals" | "activeEnvId" | "collections">;

function scopeOf(sources: Sources, collectionId: string | null, local: Record<string, string> | null, environmentId: string | null): VariableScope {
  const environment = environmentId ? (sources.environments.find((entry) => entry.id === environmentId) ?? null) : null;
  const row = collectionId ? sources.collections[collectionId] : undefined;
  return buildScope({
    local,
    environment,
    collection: row ? { id: row.id, name: row.name, variables: row.data?.variables ?? [] } : null,
    globals: sources.globals,
  });
}

// `environmentId`: absent for the active environment, null for none.
export function scopeFor(collectionId: string | null, local: Record<string, string> | null = null, environmentId?: string | null): VariableScope {
  const sources = useWorkspace.getState();
  return scopeOf(sources, collectionId, local, environmentId === undefined ? sources.activeEnvId : environmentId);
}

export function useScope(collectionId: string | null): VariableScope {
  const { environments, globals, activeEnvId, collections } = useWorkspace((state) => ({
    environments: state.environments,
    globals: state.globals,
    activeEnvId: state.activeEnvId,
    collections: state.collections,
  }));
  const collection = collectionId ? collections[collectionId] : undefined;
  return useMemo(
    () => scopeOf({ environments, globals, activeEnvId, collections: collection ? { [collection.id]: collection } : {} }, collectionId, null, activeEnvId),
    [environments, globals, activeEnvId, collection, collectionId],
  );
}
