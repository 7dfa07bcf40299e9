import { describe, expect, it } from "vitest";
import { sample } from "./fixture";
import { siblingMoveIndex, treeKeyAction, type TreeKey } from "./keyboard";
import { buildTreeRows } from "./treeRows";

// Rows: Acme/, Auth, Users/, list, Admin, Empty, health, Billing
const rows = buildTreeRows(sample(["Acme", "Users"]));

describe("treeKeyAction", () => {
  const cases: { selected: string | null; key: TreeKey; action: unknown }[] = [
    { selected: null, key: { key: "ArrowDown" }, action: { type: "select", id: "Acme" } },
    { selected: null, key: { key: "ArrowUp" }, action: { type: "select", id: "Acme" } },
    { selected: "Acme", key: { key: "ArrowUp" }, action: { type: "select", id: "Acme" } },
    { selected: "Billing", key: { key: "ArrowDown" }, action: { type: "select", id: "Billing" } },
    { selected: "Auth", key: { key: "ArrowDown" }, action: { type: "select", id: "Users" } },
    { selected: "Auth", key: { key: "ArrowRight" }, action: { type: "expand", id: "Auth" } },
    { selected: "Users", key: { key: "ArrowRight" }, action: { type: "select", id: "list" } },
    { selected: "list", key: { key: "ArrowRight" }, action: null },
    { selected: "Users", key: { key: "ArrowLeft" }, action: { type: "collapse", id: "Users" } },
    { selected: "Admin", key: { key: "ArrowLeft" }, action: { type: "select", id: "Users" } },
    { selected: "health", key: { key: "ArrowLeft" }, action: { type: "select", id: "Acme" } },
    { selected: "Billing", key: { key: "ArrowLeft" }, action: null },
    { selected: "health", key: { key: "Enter" }, action: { type: "open", id: "health", preview: false } },
    { selected: "Auth", key: { key: "Enter" }, action: { type: "toggle", id: "Auth" } },
    { selected: "health", key: { key: " " }, action: { type: "open", id: "health", preview: true } },
    { selected: "Auth", key: { key: " " }, action: null },
    { selected: "Auth", key: { key: "F2" }, action: { type: "rename", id: "Auth" } },
    { selected: "Auth", key: { key: "Delete" }, action: { type: "delete", id: "Auth" } },
    { selected: "Auth", key: { key: "Backspace" }, action: null },
    { selected: "Auth", key: { key: "Backspace", metaKey: true }, action: { type: "delete", id: "Auth" } },
    { selected: "list", key: { key: "ArrowDown", altKey: true }, action: { type: "moveDown", id: "list" } },
    { selected: "Users", key: { key: "ArrowUp", altKey: true }, action: { type: "moveUp", id: "Users" } },
    { selected: null, key: { key: "F2" }, action: null },
  ];
  for (const c of cases) {
    const keys = `${c.key.altKey ? "Alt+" : ""}${c.key.metaKey ? "Meta+" : ""}${c.key.key}`;
    it(`${keys} on ${c.selected ?? "nothing"}`, () => expect(treeKeyAction(rows, c.selected, c.key)).toEqual(c.action));
  }
});

describe("siblingMoveIndex", () => {
  const cases = [
    { id: "b", direction: "up", index: 0 },
    { id: "b", direction: "down", index: 2 },
    { id: "a", direction: "up", index: null },
    { id: "c", direction: "down", index: null },
    { id: "x", direction: "down", index: null },
  ] as const;
  for (const c of cases) {
    it(`${c.id} ${c.direction}`, () => expect(siblingMoveIndex(["a", "b", "c"], c.id, c.direction)).toBe(c.index));
  }
});
