import { describe, expect, it } from "vitest";
import { normaliseCollectionDocument, normaliseFolderDocument } from "../../requests/document";
import { ownBadge, panelsOf, shownPanel } from "./panels";

const ids = (panels: { id: string }[]) => panels.map((panel) => panel.id);

describe("the panels of collection and folder tabs", () => {
  it("lists the collection's own panels, then the added ones by their order, and three for a folder", () => {
    expect(ids(panelsOf("collection"))).toEqual(["variables", "auth", "overview", "scripts"]);
    const added = [
      { id: "cloud", label: "Cloud", order: 70 },
      { id: "duplicates", label: "Duplicates", order: 50 },
    ];
    expect(ids(panelsOf("collection", added))).toEqual(["variables", "auth", "overview", "scripts", "duplicates", "cloud"]);
    expect(ids(panelsOf("folder", added))).toEqual(["auth", "overview", "scripts"]);
  });

  it("shows the stored panel only while the tab has it", () => {
    expect(shownPanel(panelsOf("folder"), "variables")).toBe("auth");
    expect(shownPanel(panelsOf("collection"), "scripts")).toBe("scripts");
    expect(shownPanel(panelsOf("collection"), null)).toBe("variables");
  });

  it.each([
    ["variables with a key", "variables", { variables: [{ key: "a", value: "" }, { key: " ", value: "x" }, { key: "b", value: "", enabled: false }] }, 2],
    ["no scripts", "scripts", { scripts: { prerequest: "  ", test: "" } }, 0],
    ["both scripts", "scripts", { scripts: { prerequest: "a()", test: "b()" } }, 2],
    ["the old pre member", "scripts", { scripts: { pre: "a()" } }, 1],
    ["no badge on auth", "auth", { auth: { type: "bearer" } }, 0],
  ])("counts %s", (_case, panel, data, count) => {
    expect(ownBadge(panel, normaliseCollectionDocument(data), "collection")).toBe(count);
  });

  it("gives a folder no variables badge", () => {
    expect(ownBadge("variables", normaliseFolderDocument({ variables: [{ key: "a" }] }), "folder")).toBe(0);
  });
});
