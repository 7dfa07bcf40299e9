// Deep equality of filter values: numbers by value, objects by keys and values.
import { membersByKey, type JsonNode } from "../../json/tree";

export function valuesEqual(left: JsonNode, right: JsonNode): boolean {
  if (left.type !== right.type) return false;
  switch (left.type) {
    case "null":
      return true;
    case "boolean":
    case "string":
      return left.value === (right as typeof left).value;
    case "number":
      return Number(left.text) === Number((right as typeof left).text);
    case "array": {
      const items = (right as typeof left).items;
      return left.items.length === items.length && left.items.every((item, index) => valuesEqual(item, items[index]));
    }
    case "object": {
      const mine = membersByKey(left);
      const theirs = membersByKey(right as typeof left);
      if (mine.size !== theirs.size) return false;
      for (const [key, value] of mine) {
        const other = theirs.get(key);
        if (other === undefined || !valuesEqual(value, other)) return false;
      }
      return true;
    }
  }
}
