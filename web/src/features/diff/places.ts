// Places in a JSON value and their JSONPath texts.
export const ANY_ITEM = Symbol("any item");

export type Step = string | number | typeof ANY_ITEM;

const IDENTIFIER = /^[A-Za-z_$][A-Za-z0-9_$]*$/;

function stepText(step: Step, anyIndex: boolean): string {
  if (step === ANY_ITEM) return "[*]";
  if (typeof step === "number") return anyIndex ? "[*]" : `[${step}]`;
  if (IDENTIFIER.test(step)) return `.${step}`;
  return `['${step.replace(/[\\']/g, (char) => `\\${char}`)}']`;
}

export function pathText(place: readonly Step[]): string {
  return `$${place.map((step) => stepText(step, false)).join("")}`;
}

// The path with every array index written as "[*]".
export function ruleText(place: readonly Step[]): string {
  return `$${place.map((step) => stepText(step, true)).join("")}`;
}
