// Where a selected value can be kept: the active environment, the tab's collection, the globals.
import type { Variable } from "../../../core/contract";
import { translate } from "../../../i18n";
import { useWorkspace } from "../../../stores/workspace";

export interface VariableTarget {
  kind: "environment" | "collection" | "globals";
  id: string;
  name: string;
  label: string;
  variables: Variable[];
}

export function variableTargets(collectionId: string | null): VariableTarget[] {
  const { environments, activeEnvId, collections, globals } = useWorkspace.getState();
  const targets: VariableTarget[] = [];
  const environment = environments.find((entry) => entry.id === activeEnvId);
  if (environment)
    targets.push({ kind: "environment", id: environment.id, name: environment.name, label: translate("Environment “{name}”", { name: environment.name }), variables: environment.variables });
  const collection = collectionId ? collections[collectionId] : undefined;
  if (collection)
    targets.push({ kind: "collection", id: collection.id, name: collection.name, label: translate("Collection “{name}”", { name: collection.name }), variables: collection.data?.variables ?? [] });
  if (globals) targets.push({ kind: "globals", id: globals.id, name: globals.name, label: translate("Globals"), variables: globals.variables });
  return targets;
}

export const effectiveVariable = (rows: Variable[], key: string) => {
  const all = rows.filter((row) => row.key === key);
  return all.filter((row) => row.enabled).at(-1) ?? all.at(-1);
};

// The rows with the name set: its effective row changed and enabled, or a new row.
export function withVariable(rows: Variable[], key: string, value: string, secret: boolean): Variable[] {
  const copy = rows.map((row) => ({ ...row }));
  const target = effectiveVariable(copy, key);
  if (target) Object.assign(target, { value, enabled: true });
  else copy.push({ key, value, enabled: true, secret });
  return copy;
}
