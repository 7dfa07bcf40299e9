// The variable scope an editor resolves against, swapped without rebuilding the editor.
import { Compartment, Facet, type Extension } from "@codemirror/state";
import type { VariableScope } from "../../variables";

export interface VariableContext {
  scope: VariableScope;
  // The active tab's collection, where "Define…" puts a new variable.
  collectionId: string | null;
}

export const variableContext = Facet.define<VariableContext | null, VariableContext | null>({
  combine: (values) => values[values.length - 1] ?? null,
});

export const scopeCompartment = new Compartment();

export const scopeExtension = (context: VariableContext | null): Extension => scopeCompartment.of(variableContext.of(context));
