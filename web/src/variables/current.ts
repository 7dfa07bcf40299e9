// The scopes of the page's current sources: a send's (`scopeFor`) and the one a tab's editors use (`useScope`).
import { useMemo } from "react";
import { mockVariables, useMockLayer, type MockOverride } from "../stores/mockLayer";
import { useVault, type Secrets } from "../stores/vault";
import { useWorkspace, type WorkspaceData } from "../stores/workspace";
import { buildScope } from "./build";
import type { VariableScope } from "./scope";

interface Sources extends Pick<WorkspaceData, "environments" | "globals" | "collections"> {
  vault: Secrets;
  mocks: Record<string, MockOverride>;
}

function scopeOf(sources: Sources, collectionId: string | null, local: Record<string, string> | null, environmentId: string | null): VariableScope {
  const environment = environmentId ? (sources.environments.find((entry) => entry.id === environmentId) ?? null) : null;
  const row = collectionId ? sources.collections[collectionId] : undefined;
  return buildScope({
    local,
    mock: mockVariables(collectionId, sources.mocks),
    environment,
    collection: row ? { id: row.id, name: row.name, variables: row.data?.variables ?? [] } : null,
    globals: sources.globals,
    vault: sources.vault,
  });
}

// `environmentId`: absent for the active environment, null for none.
export function scopeFor(collectionId: string | null, local: Record<string, string> | null = null, environmentId?: string | null): VariableScope {
  const workspace = useWorkspace.getState();
  const sources = { ...workspace, vault: useVault.getState().secrets, mocks: useMockLayer.getState().overrides };
  return scopeOf(sources, collectionId, local, environmentId === undefined ? workspace.activeEnvId : environmentId);
}

export function useScope(collectionId: string | null): VariableScope {
  const { environments, globals, activeEnvId, collection } = useWorkspace((state) => ({
    environments: state.environments,
    globals: state.globals,
    activeEnvId: state.activeEnvId,
    collection: collectionId ? state.collections[collectionId] : undefined,
  }));
  const vault = useVault((state) => state.secrets);
  const mock = useMockLayer((state) => (collectionId ? state.overrides[collectionId] : undefined));
  return useMemo(() => {
    const sources = { environments, globals, collections: collection ? { [collection.id]: collection } : {}, vault, mocks: mock && collectionId ? { [collectionId]: mock } : {} };
    return scopeOf(sources, collectionId, null, activeEnvId);
  }, [environments, globals, activeEnvId, collection, collectionId, vault, mock]);
}
