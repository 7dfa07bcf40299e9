// Where the "Define variables" dialog saves: the new variables, merged into a list,
// and each target's save through the core with the notice that follows it.
import type { Variable } from "../../../core/contract";
import { coreApi } from "../../../core/current";
import { t } from "../../../i18n";
import { isDirty, useTabs, type Tab } from "../../../stores/tabs";
import { useWorkspace } from "../../../stores/workspace";

export type Target = { kind: "environment"; id: string } | { kind: "new" } | { kind: "collection"; id: string } | { kind: "globals" };

export interface NewVariable {
  name: string;
  value: string;
  secret: boolean;
}

// The first row of each name takes the new value, enabled, secret when either is; other names are appended.
export function mergeVariables(list: Variable[], added: NewVariable[]): Variable[] {
  const merged = list.map((row) => ({ ...row }));
  for (const { name, value, secret } of added) {
    const row = merged.find((entry) => entry.key === name);
    if (row) Object.assign(row, { value, enabled: true, ...(row.secret || secret ? { secret: true } : {}) });
    else merged.push({ key: name, value, enabled: true, ...(secret ? { secret: true } : {}) });
  }
  return merged;
}

// Open tabs of what was saved take the new version unless they have unsaved changes.
function refreshCleanTabs(match: (tab: Tab) => boolean, data: unknown): void {
  const { tabs, patch } = useTabs.getState();
  for (const tab of tabs) if (match(tab) && !isDirty(tab)) patch(tab.id, { draft: data, saved: data } as Partial<Tab>);
}

const environmentTabs = (id: string) => (tab: Tab) => tab.kind === "environment" && tab.envId === id;

export const firstTarget = (activeEnvId: string | null): Target => (activeEnvId ? { kind: "environment", id: activeEnvId } : { kind: "new" });

export function targetLabel(target: Target): string {
  const { environments, collections } = useWorkspace.getState();
  switch (target.kind) {
    case "environment":
      return t("Environment “{name}”", { name: environments.find((entry) => entry.id === target.id)?.name ?? "" });
    case "new":
      return t("New environment");
    case "collection":
      return t("Collection “{name}”", { name: collections[target.id]?.name ?? "" });
    default:
      return t("Globals");
  }
}

// Saves and answers the notice; a failure is thrown.
export async function saveToTarget(target: Target, added: NewVariable[], newName: string): Promise<string> {
  const workspace = useWorkspace.getState();
  const api = coreApi();
  const count = added.length;
  switch (target.kind) {
    case "new": {
      const created = await api.createEnvironment(newName.trim(), mergeVariables([], added));
      workspace.upsertEnvironment(created);
      workspace.setActiveEnv(created.id);
      return t("Added {count} variable to the new environment “{name}” (now active)|Added {count} variables to the new environment “{name}” (now active)", { count, name: created.name });
    }
    case "environment": {
      const environment = workspace.environments.find((entry) => entry.id === target.id);
      if (!environment) throw new Error(`Not found: environment ${target.id}`);
      const saved = await api.saveEnvironment(environment.id, environment.name, mergeVariables(environment.variables, added));
      workspace.upsertEnvironment(saved);
      refreshCleanTabs(environmentTabs(saved.id), saved.variables);
      return t("Added {count} variable to “{name}”|Added {count} variables to “{name}”", { count, name: environment.name });
    }
    case "globals": {
      const globals = workspace.globals;
      if (!globals) throw new Error("Not found: environment globals");
      const saved = await api.saveEnvironment(globals.id, globals.name, mergeVariables(globals.variables, added));
      workspace.upsertEnvironment(saved);
      refreshCleanTabs(environmentTabs(saved.id), saved.variables);
      return t("Added {count} variable to globals|Added {count} variables to globals", { count });
    }
    case "collection": {
      const collection = workspace.collections[target.id];
      if (!collection) throw new Error(`Not found: collection ${target.id}`);
      const data = { ...collection.data, variables: mergeVariables(collection.data?.variables ?? [], added) };
      const saved = await api.saveCollection(collection.id, collection.name, data);
      workspace.upsertCollection(saved);
      refreshCleanTabs((tab) => tab.kind === "collection" && tab.collectionId === saved.id, saved.data);
      return t("Added {count} variable to the collection “{name}”|Added {count} variables to the collection “{name}”", { count, name: collection.name });
    }
  }
}
