// Value equality of parsed JSON, and the key order of a side-by-side listing.
import { valuesEqual as sameValues } from "../../json/equality";
import type { JsonNode } from "../../json/tree";

const EXACT_DIGITS = 15;

function significantDigits(text: string): string {
  const mantissa = text.replace(/^-/, "").split(/[eE]/)[0].replace(".", "");
  return mantissa.replace(/^0+/, "").replace(/0+$/, "");
}

// Texts that differ are still equal numbers while both fit a double exactly.
export function numbersEqual(left: string, right: string): boolean {
  if (left === right) return true;
  if (significantDigits(left).length > EXACT_DIGITS || significantDigits(right).length > EXACT_DIGITS) return false;
  return Number(left) === Number(right);
}

// Equal values, with numbers equal by the rule above.
export function valuesEqual(left: JsonNode, right: JsonNode): boolean {
  return sameValues(left, right, numbersEqual);
}

// The right side's keys in order; a key only on the left follows the key before it there.
export function mergedKeys(leftKeys: readonly string[], rightKeys: readonly string[]): string[] {
  const onRight = new Set(rightKeys);
  const after = new Map<string | null, string[]>();
  let previous: string | null = null;
  for (const key of leftKeys) {
    if (onRight.has(key)) previous = key;
    else if (after.has(previous)) after.get(previous)!.push(key);
    else after.set(previous, [key]);
  }
  const merged = [...(after.get(null) ?? [])];
  for (const key of rightKeys) merged.push(key, ...(after.get(key) ?? []));
  return merged;
}
