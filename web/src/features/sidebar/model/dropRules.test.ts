import { describe, expect, it } from "vitest";
import { dropPosition, itemDrop, reorderedCollections, type DragSubject } from "./dropRules";
import { sample } from "./fixture";
import { buildTreeRows, type TreeRow } from "./treeRows";

const source = sample(["Acme", "Users", "Admin"]);
// Auth stays closed; its requests are looked up in a tree with everything open.
const rows = [...buildTreeRows(source), ...buildTreeRows(sample(["Acme", "Auth"]))];
const row = (id: string): TreeRow => rows.find((r) => r.id === id)!;
const drag = (id: string): DragSubject => ({ id, type: row(id).type });

describe("dropPosition", () => {
  const cases: { dragged: string | null; target: string; ratio: number; position: string | null }[] = [
    { dragged: null, target: "health", ratio: 0.5, position: null },
    { dragged: "health", target: "health", ratio: 0.5, position: null },
    { dragged: "Acme", target: "Billing", ratio: 0.2, position: "before" },
    { dragged: "Acme", target: "Billing", ratio: 0.5, position: "after" },
    { dragged: "Billing", target: "Auth", ratio: 0.5, position: null },
    { dragged: "health", target: "Billing", ratio: 0.1, position: "inside" },
    { dragged: "Auth", target: "Acme", ratio: 0.9, position: "inside" },
    { dragged: "Users", target: "Admin", ratio: 0.5, position: null },
    { dragged: "Users", target: "grant", ratio: 0.2, position: null },
    { dragged: "Admin", target: "list", ratio: 0.2, position: "before" },
    { dragged: "health", target: "Auth", ratio: 0.2, position: "before" },
    { dragged: "health", target: "Auth", ratio: 0.5, position: "inside" },
    { dragged: "health", target: "Auth", ratio: 0.8, position: "after" },
    // An open folder takes its lower quarter as "inside": its children follow it.
    { dragged: "health", target: "Users", ratio: 0.8, position: "inside" },
    { dragged: "login", target: "health", ratio: 0.49, position: "before" },
    { dragged: "login", target: "health", ratio: 0.5, position: "after" },
  ];
  for (const c of cases) {
    it(`${c.dragged} over ${c.target} at ${c.ratio}: ${c.position}`, () => {
      expect(dropPosition(c.dragged ? drag(c.dragged) : null, row(c.target), c.ratio, source.items)).toBe(c.position);
    });
  }
});

describe("itemDrop", () => {
  const cases = [
    // Lower half of the last request of a folder: the end of that folder.
    { dragged: "health", target: "logout", position: "after", move: { collectionId: "Acme", parentId: "Auth", index: 2, expandId: "Auth" } },
    // Upper quarter of a closed folder: before it, among its siblings.
    { dragged: "health", target: "Empty", position: "before", move: { collectionId: "Acme", parentId: null, index: 2, expandId: "Acme" } },
    { dragged: "health", target: "Auth", position: "inside", move: { collectionId: "Acme", parentId: "Auth", index: 2, expandId: "Auth" } },
    { dragged: "Auth", target: "Billing", position: "inside", move: { collectionId: "Billing", parentId: null, index: 1, expandId: "Billing" } },
    // At its own place: the index it already has.
    { dragged: "Users", target: "Auth", position: "after", move: { collectionId: "Acme", parentId: null, index: 1, expandId: "Acme" } },
    { dragged: "Users", target: "Empty", position: "before", move: { collectionId: "Acme", parentId: null, index: 1, expandId: "Acme" } },
    { dragged: "Auth", target: "Acme", position: "inside", move: { collectionId: "Acme", parentId: null, index: 3, expandId: "Acme" } },
    { dragged: "login", target: "grant", position: "before", move: { collectionId: "Acme", parentId: "Admin", index: 0, expandId: "Admin" } },
  ] as const;
  for (const c of cases) {
    it(`${c.dragged} ${c.position} ${c.target}`, () => {
      expect(itemDrop(c.dragged, row(c.target), c.position, source.children)).toEqual(c.move);
    });
  }
});

describe("reorderedCollections", () => {
  const cases = [
    { order: ["a", "b", "c"], dragged: "a", target: "c", position: "after", result: ["b", "c", "a"] },
    { order: ["a", "b", "c"], dragged: "c", target: "a", position: "before", result: ["c", "a", "b"] },
    { order: ["a", "b", "c"], dragged: "a", target: "b", position: "before", result: ["a", "b", "c"] },
    { order: ["a", "b", "c"], dragged: "c", target: "b", position: "after", result: ["a", "b", "c"] },
  ] as const;
  for (const c of cases) {
    it(`${c.dragged} ${c.position} ${c.target}`, () =>
      expect(reorderedCollections([...c.order], c.dragged, c.target, c.position)).toEqual(c.result));
  }
});
