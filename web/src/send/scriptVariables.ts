// The variables a script run is given, read from the workspace at the call,
// and the changes a run made, written back to where they live.
import { coreApi } from "../core/current";
import { errorText } from "../core/errors";
import type { Variable } from "../core/contract";
import { translate } from "../i18n";
import type { ResultVariables, ScriptVariables } from "../scripts";
import { useUi } from "../stores/ui";
import { useWorkspace } from "../stores/workspace";
import { collectionSaved, environmentSaved } from "./openTabs";

export function scriptVariables(collectionId: string | null, environmentId: string | null, local: Record<string, string>): ScriptVariables {
  const { environments, collections, globals } = useWorkspace.getState();
  const environment = environments.find((entry) => entry.id === environmentId) ?? null;
  const collection = collectionId ? collections[collectionId] : undefined;
  return {
    environment: environment ? environment.variables : null,
    environmentName: environment?.name ?? "",
    collection: collection ? (collection.data?.variables ?? []) : null,
    globals: globals?.variables ?? [],
    local: { ...local },
  };
}

type Change = { key: string; row: Variable | null };

// The last enabled row of a key, else its last row.
function effectiveRow(rows: Variable[], key: string): Variable | undefined {
  const all = rows.filter((row) => row.key === key);
  return all.filter((row) => row.enabled).at(-1) ?? all.at(-1);
}

export function variableChanges(before: Variable[], after: Variable[]): Change[] {
  const changes: Change[] = [];
  const seen = new Set<string>();
  for (const { key } of after) {
    if (seen.has(key)) continue;
    seen.add(key);
    const was = effectiveRow(before, key);
    const now = effectiveRow(after, key) as Variable;
    if (!was || was.value !== now.value || was.enabled !== now.enabled) changes.push({ key, row: now });
  }
  for (const { key } of before) if (!after.some((row) => row.key === key) && !changes.some((change) => change.key === key)) changes.push({ key, row: null });
  return changes;
}

// Changes go onto the rows as stored now, not onto what the run was given.
export function applyChanges(stored: Variable[], changes: Change[]): Variable[] {
  let rows = stored.map((row) => ({ ...row }));
  for (const { key, row } of changes) {
    if (row === null) {
      rows = rows.filter((entry) => entry.key !== key);
      continue;
    }
    const target = effectiveRow(rows, key);
    if (target) Object.assign(target, { value: row.value, enabled: row.enabled });
    else rows.push({ key, value: row.value, enabled: row.enabled });
  }
  return rows;
}

async function saveEnvironmentRows(id: string, before: Variable[], after: Variable[]): Promise<void> {
  const workspace = useWorkspace.getState();
  const environment = workspace.globals?.id === id ? workspace.globals : workspace.environments.find((entry) => entry.id === id);
  const changes = variableChanges(before, after);
  if (!environment || changes.length === 0) return;
  const saved = await coreApi().saveEnvironment(id, environment.name, applyChanges(environment.variables, changes));
  useWorkspace.getState().upsertEnvironment(saved);
  environmentSaved(saved);
}

async function saveCollectionRows(id: string, before: Variable[], after: Variable[]): Promise<void> {
  const collection = useWorkspace.getState().collections[id];
  const changes = variableChanges(before, after);
  if (!collection || changes.length === 0) return;
  const data = { ...collection.data, variables: applyChanges(collection.data?.variables ?? [], changes) };
  const saved = await coreApi().saveCollection(id, collection.name, data);
  useWorkspace.getState().upsertCollection(saved);
  collectionSaved(saved);
}

export async function writeBackVariables(before: ScriptVariables, after: ResultVariables, collectionId: string | null, environmentId: string | null): Promise<void> {
  try {
    if (environmentId && before.environment && after.environment) await saveEnvironmentRows(environmentId, before.environment, after.environment);
    if (collectionId && before.collection && after.collection) await saveCollectionRows(collectionId, before.collection, after.collection);
    const globals = useWorkspace.getState().globals;
    if (globals) await saveEnvironmentRows(globals.id, before.globals, after.globals);
  } catch (error) {
    useUi.getState().toast(translate("Cannot save the variables a script set: {error}", { error: errorText(error) }), "error");
  }
}
