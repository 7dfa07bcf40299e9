// Value equality of parsed JSON: objects by keys whatever their order, numbers by the given rule.
import { membersByKey, type JsonNode } from "./tree";

export type NumbersEqual = (left: string, right: string) => boolean;

export const sameNumber: NumbersEqual = (left, right) => Number(left) === Number(right);

export function valuesEqual(left: JsonNode, right: JsonNode, numbersEqual: NumbersEqual = sameNumber): boolean {
  if (left.type !== right.type) return false;
  switch (left.type) {
    case "null":
      return true;
    case "boolean":
    case "string":
      return left.value === (right as typeof left).value;
    case "number":
      return numbersEqual(left.text, (right as typeof left).text);
    case "array": {
      const items = (right as typeof left).items;
      return left.items.length === items.length && left.items.every((item, index) => valuesEqual(item, items[index], numbersEqual));
    }
    case "object": {
      const mine = membersByKey(left);
      const theirs = membersByKey(right as typeof left);
      if (mine.size !== theirs.size) return false;
      for (const [key, value] of mine) {
        const other = theirs.get(key);
        if (other === undefined || !valuesEqual(value, other, numbersEqual)) return false;
      }
      return true;
    }
  }
}
