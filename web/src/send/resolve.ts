// {{name}} references filled from the send's scope: variables scripts set,
// then the active environment, the collection and the globals.
import type { Variable } from "../core/contract";
import { useWorkspace } from "../stores/workspace";

export type Scope = (name: string) => string | undefined;

const reference = /\{\{\s*([^{}]+?)\s*\}\}/g;
const passes = 20;

const valueIn = (rows: Variable[] | undefined, name: string) => rows?.filter((row) => row.enabled && row.key === name).at(-1)?.value;

export function sendScope(collectionId: string | null, environmentId: string | null, local: Record<string, string>): Scope {
  const { environments, collections, globals } = useWorkspace.getState();
  const environment = environments.find((entry) => entry.id === environmentId);
  const collection = collectionId ? collections[collectionId] : undefined;
  return (name) => local[name] ?? valueIn(environment?.variables, name) ?? valueIn(collection?.data?.variables, name) ?? valueIn(globals?.variables, name);
}

// Unknown references stay as written; a value that refers to itself stops after the passes.
export function resolveText(text: string, scope: Scope): string {
  let current = text;
  for (let pass = 0; pass < passes && current.includes("{{"); pass += 1) {
    const next = current.replace(reference, (whole, name: string) => scope(name) ?? whole);
    if (next === current) break;
    current = next;
  }
  return current;
}
