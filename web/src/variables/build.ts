// Scopes built from their sources: plain maps for the script, mock and vault
// layers, records for the environment, the collection and the globals.
import type { Environment, Variable } from "../core/contract";
import { VariableScope, type VariableLayer } from "./scope";

export interface ScopeSources {
  local?: Record<string, string> | null;
  mock?: Record<string, string> | null;
  environment?: Pick<Environment, "id" | "name" | "isGlobal" | "variables"> | null;
  collection?: { id: string; name: string; variables?: Variable[] } | null;
  globals?: Pick<Environment, "variables"> | null;
  // Secret names to values; each enters as "vault:" and the name.
  vault?: ReadonlyMap<string, string> | Record<string, string> | null;
}

const fromMap = (map: Record<string, string>, secret = false): Variable[] =>
  Object.entries(map).map(([key, value]) => ({ key, value, enabled: true, ...(secret ? { secret: true } : {}) }));

function vaultLayer(vault: ScopeSources["vault"]): Variable[] {
  if (!vault) return [];
  const entries = vault instanceof Map ? [...vault] : Object.entries(vault);
  return entries.map(([name, value]) => ({ key: `vault:${name}`, value, enabled: true, secret: true }));
}

export function buildScope(sources: ScopeSources): VariableScope {
  const layers: VariableLayer[] = [];
  const add = (layer: VariableLayer) => {
    if (layer.variables.length > 0) layers.push(layer);
  };
  if (sources.local) add({ source: "local", name: "Script", variables: fromMap(sources.local) });
  if (sources.mock) add({ source: "mock", name: "Mock server", variables: fromMap(sources.mock) });
  const environment = sources.environment;
  if (environment && !environment.isGlobal) layers.push({ source: "environment", name: environment.name, id: environment.id, variables: environment.variables });
  if (sources.collection) layers.push({ source: "collection", name: sources.collection.name, id: sources.collection.id, variables: sources.collection.variables ?? [] });
  if (sources.globals) layers.push({ source: "global", name: "Globals", variables: sources.globals.variables });
  add({ source: "vault", name: "Vault", variables: vaultLayer(sources.vault) });
  return new VariableScope(layers);
}

// A data-row value of a run as text.
export function rowValueText(value: unknown): string {
  if (typeof value === "string") return value;
  if (value === undefined) return "";
  if (typeof value === "object") return JSON.stringify(value);
  return String(value);
}
