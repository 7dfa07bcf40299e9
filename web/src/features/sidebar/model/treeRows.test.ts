import { describe, expect, it } from "vitest";
import { sample, workspaceOf } from "./fixture";
import { buildTreeRows } from "./treeRows";

const outline = (expanded: string[]) =>
  buildTreeRows(sample(expanded)).map((row) => `${"  ".repeat(row.depth)}${row.name}${row.type !== "request" && row.open ? "/" : ""}`);

describe("buildTreeRows", () => {
  const cases = [
    { expanded: [], rows: ["Acme", "Billing"] },
    { expanded: ["Acme"], rows: ["Acme/", "  Auth", "  Users", "  Empty", "  health", "Billing"] },
    {
      expanded: ["Acme", "Users", "Admin"],
      rows: ["Acme/", "  Auth", "  Users/", "    list", "    Admin/", "      grant", "  Empty", "  health", "Billing"],
    },
    // A closed folder hides its subtree, even where folders below it are expanded.
    { expanded: ["Acme", "Admin"], rows: ["Acme/", "  Auth", "  Users", "  Empty", "  health", "Billing"] },
    { expanded: ["Users", "Billing"], rows: ["Acme", "Billing/", "  invoices"] },
  ];
  for (const { expanded, rows } of cases) {
    it(`with ${expanded.join(", ") || "nothing"} expanded`, () => expect(outline(expanded)).toEqual(rows));
  }

  it("counts requests at every depth, marks empty folders and defaults the method", () => {
    const rows = buildTreeRows(sample(["Acme"]));
    expect(rows.find((r) => r.id === "Acme")).toMatchObject({ type: "collection", count: 5 });
    expect(rows.find((r) => r.id === "Empty")).toMatchObject({ type: "folder", empty: true });
    expect(rows.find((r) => r.id === "Users")).toMatchObject({ type: "folder", empty: false, parentId: null });
    expect(rows.find((r) => r.id === "health")).toMatchObject({ type: "request", method: "GET", collectionId: "Acme" });
  });

  it("skips ids in the order whose collection is gone and children whose item is gone", () => {
    const source = sample(["Acme"]);
    source.collectionOrder.splice(1, 0, "gone");
    source.children["c:Acme"].push("missing");
    expect(buildTreeRows(source).map((r) => r.id)).toEqual(["Acme", "Auth", "Users", "Empty", "health", "Billing"]);
  });

  it("flattens 50 collections of 400 requests each, all open", () => {
    const outline = Object.fromEntries(
      Array.from({ length: 50 }, (_, c) => [
        `col${c}`,
        Array.from({ length: 20 }, (_, f) => [
          `f${c}-${f}`,
          "folder",
          Array.from({ length: 20 }, (_, r) => [`r${c}-${f}-${r}`, "request"]),
        ]),
      ]),
    ) as Parameters<typeof workspaceOf>[0];
    const source = workspaceOf(outline);
    for (const id of Object.keys(source.items)) source.expanded[id] = true;
    for (const id of source.collectionOrder) source.expanded[id] = true;
    const rows = buildTreeRows(source);
    expect(rows).toHaveLength(50 + 50 * 20 + 20_000);
    expect(rows[2]).toMatchObject({ id: "r0-0-0", depth: 2 });
  });
});
