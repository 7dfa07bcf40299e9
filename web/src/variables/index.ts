// Variables of every layer, `{{name}}` resolution and the dynamic variables.
export { VariableScope, undefinedNames, emptyNames, cutNames, maxPasses, maxGrowth } from "./scope";
export type { VariableLayer, ResolvedVariable, LayerSource, EmptyCause, Resolution } from "./scope";
export { buildScope, rowValueText, type ScopeSources } from "./build";
export { dynamicVariables, dynamicVariable, uuid, randomUpTo, type DynamicVariable } from "./dynamic";
export { variableRefs, wholeReference, referencePattern } from "./references";
export { whereText, fromText } from "./phrases";
export { scopeFor, useScope } from "./current";
