import { describe, expect, it } from "vitest";
import { sample } from "./fixture";
import { initialTarget, pickerRows } from "./savePicker";

const source = sample();

describe("pickerRows", () => {
  it("lists collections with their folders depth first, indented by depth", () => {
    expect(pickerRows(source, "").map((row) => `${row.depth}:${row.label}`)).toEqual([
      "0:Acme",
      "1:Auth",
      "1:Users",
      "2:Admin",
      "1:Empty",
      "0:Billing",
    ]);
  });

  it("keeps the rows whose label holds the filter, ignoring case", () => {
    expect(pickerRows(source, " aDm ").map((row) => [row.label, row.collectionId, row.parentId])).toEqual([
      ["Admin", "Acme", "Admin"],
    ]);
    expect(pickerRows(source, "bill")[0]).toMatchObject({ label: "Billing", parentId: null });
  });
});

describe("initialTarget", () => {
  const cases = [
    { collectionId: "Billing", parentId: null, target: { collectionId: "Billing", parentId: null } },
    { collectionId: "Acme", parentId: "Admin", target: { collectionId: "Acme", parentId: "Admin" } },
    { collectionId: "Acme", parentId: "gone", target: { collectionId: "Acme", parentId: null } },
    { collectionId: "gone", parentId: "Admin", target: { collectionId: "Acme", parentId: null } },
    { collectionId: null, parentId: null, target: { collectionId: "Acme", parentId: null } },
  ];
  for (const c of cases) {
    it(`${c.collectionId}/${c.parentId}`, () => expect(initialTarget(source, c.collectionId, c.parentId)).toEqual(c.target));
  }
  it("has no target without collections", () =>
    expect(initialTarget({ collections: {}, collectionOrder: [], items: {} }, null, null)).toBeNull());
});
