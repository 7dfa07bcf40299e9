// `VariableScope`: the ordered layers of variables, `{{name}}` resolution with the
// dynamic variables, and why a reference comes out empty. A scope is immutable:
// a change of any source builds a new one.
import type { Variable } from "../core/contract";
import { dynamicVariable } from "./dynamic";
import { referencePattern, variableRefs, wholeReference } from "./references";

export type LayerSource = "local" | "mock" | "environment" | "collection" | "global" | "vault";

export interface VariableLayer {
  source: LayerSource;
  name: string;
  id?: string;
  variables: Variable[];
}

export interface ResolvedVariable {
  name: string;
  value: string;
  source: LayerSource | "dynamic";
  sourceName: string;
  sourceId?: string;
  secret: boolean;
  description?: string;
}

export interface EmptyCause {
  name: string;
  empty: ResolvedVariable;
  hidden: ResolvedVariable;
}

export interface Resolution {
  text: string;
  // The names whose values were left unresolved because the text would grow past `maxGrowth`.
  cut: string[];
}

export const maxPasses = 20;
// How much longer than the typed text a resolution may make it; a value that refers
// to itself more than once would otherwise double in every pass.
export const maxGrowth = 4 * 1024 * 1024;

type Skip = (variable: ResolvedVariable) => boolean;

function layerMap(variables: Variable[]): Map<string, Variable> {
  const map = new Map<string, Variable>();
  for (const variable of variables) if (variable.enabled !== false && variable.key) map.set(variable.key, variable);
  return map;
}

function resolvedFrom(layer: VariableLayer, variable: Variable): ResolvedVariable {
  return {
    name: variable.key,
    value: variable.value ?? "",
    source: layer.source,
    sourceName: layer.name,
    sourceId: layer.id,
    secret: variable.secret === true,
    description: variable.description,
  };
}

export class VariableScope {
  readonly layers: readonly VariableLayer[];
  private readonly maps: Map<string, Variable>[];

  constructor(layers: VariableLayer[]) {
    this.layers = layers;
    this.maps = layers.map((layer) => layerMap(layer.variables));
  }

  get(name: string): ResolvedVariable | undefined {
    if (name.startsWith("$")) {
      const dynamic = dynamicVariable(name);
      return dynamic && { name, value: "", source: "dynamic", sourceName: "Dynamic", secret: false, description: dynamic.description };
    }
    return this.definitions(name)[0];
  }

  definitions(name: string): ResolvedVariable[] {
    const found: ResolvedVariable[] = [];
    this.maps.forEach((map, index) => {
      const variable = map.get(name);
      if (variable) found.push(resolvedFrom(this.layers[index], variable));
    });
    return found;
  }

  has(name: string): boolean {
    return this.get(name) !== undefined;
  }

  all(): ResolvedVariable[] {
    const names = new Set<string>();
    for (const map of this.maps) for (const name of map.keys()) names.add(name);
    return [...names].flatMap((name) => this.get(name) ?? []);
  }

  resolve(text: string, skip?: Skip): string {
    return this.resolveReporting(text, skip).text;
  }

  // Up to 20 passes, each replacing every reference at once, left to right.
  resolveReporting(text: string, skip?: Skip): Resolution {
    const cut: string[] = [];
    if (!text || !text.includes("{{")) return { text, cut };
    const limit = text.length + maxGrowth;
    let current = text;
    for (let pass = 0; pass < maxPasses && cut.length === 0; pass += 1) {
      let replaced = false;
      let length = current.length;
      current = current.replace(referencePattern(), (reference, name: string) => {
        const value = this.valueFor(name, skip);
        if (value === null) return reference;
        if (length - reference.length + value.length > limit) {
          if (!cut.includes(name)) cut.push(name);
          return reference;
        }
        length += value.length - reference.length;
        replaced = true;
        return value;
      });
      if (!replaced || !current.includes("{{")) break;
    }
    return { text: current, cut };
  }

  private valueFor(name: string, skip?: Skip): string | null {
    const dynamic = name.startsWith("$") ? dynamicVariable(name) : undefined;
    if (dynamic) return dynamic.generate();
    const variable = this.get(name);
    if (!variable || skip?.(variable)) return null;
    return variable.value;
  }

  preview(name: string): string | undefined {
    const variable = this.get(name);
    if (!variable) return undefined;
    if (variable.source === "dynamic") return variable.description;
    return this.resolve(variable.value);
  }

  emptyCause(name: string): EmptyCause | undefined {
    const visited = new Set<string>();
    for (let current = name; !visited.has(current) && visited.size < maxPasses; ) {
      visited.add(current);
      const [winner, ...rest] = this.definitions(current);
      if (!winner) return undefined;
      if (winner.value === "") {
        const hidden = rest.find((definition) => definition.value !== "");
        return hidden && { name: current, empty: winner, hidden };
      }
      const next = wholeReference(winner.value);
      if (next === null) return undefined;
      current = next;
    }
    return undefined;
  }
}

export function undefinedNames(names: string[], scope: VariableScope): string[] {
  return [...new Set(names)].filter((name) => !scope.has(name));
}

// For each name of the text that resolves to nothing: the last name of its chain of whole references.
export function emptyNames(text: string, scope: VariableScope): string[] {
  const reported: string[] = [];
  for (const name of variableRefs(text)) {
    if (!scope.has(name) || scope.resolve(`{{${name}}}`) !== "") continue;
    const visited = new Set([name]);
    let last = name;
    for (;;) {
      const value = scope.get(last)?.value ?? "";
      const next = wholeReference(value);
      if (next === null || visited.has(next) || !scope.has(next)) break;
      visited.add(next);
      last = next;
    }
    if (!reported.includes(last)) reported.push(last);
  }
  return reported;
}

// The names of a text whose resolution was cut at the growth limit.
export function cutNames(text: string, scope: VariableScope): string[] {
  return scope.resolveReporting(text).cut;
}
