import { describe, expect, it } from "vitest";
import type { PostmanAccount } from "../../../core/contract";
import { firstSelection, selectedPicks, tickState, withPicks, workspacePicks } from "./picks";

const account: PostmanAccount = {
  user: "Ada",
  workspaces: [
    {
      id: "w1",
      name: "Team",
      kind: "team",
      collections: [
        { uid: "c1", name: "Shop", imported: true },
        { uid: "c2", name: "Users", imported: false },
      ],
      environments: [{ uid: "e1", name: "Staging", imported: false }],
      globals: 3,
    },
    { id: "w2", name: "Empty", kind: "personal", collections: [], environments: [], globals: 0 },
  ],
};

describe("account picks", () => {
  const sections = workspacePicks(account, "Globals");

  it("offers the globals only when the workspace has some, after its environments", () => {
    expect(sections[0].environments.map((pick) => pick.name)).toEqual(["Team › Staging", "Team › Globals"]);
    expect(sections[0].environments[1]).toMatchObject({ kind: "globals", uid: "w1", label: "Globals" });
    expect(sections[1].environments).toEqual([]);
  });

  it("selects what was not imported before and sends picks in workspace order", () => {
    const selected = firstSelection(sections);
    expect(selected).toEqual(["collection:c2", "environment:e1", "globals:w1"]);
    expect(selectedPicks(sections, [...selected].reverse())).toEqual([
      { kind: "collection", uid: "c2", name: "Team › Users" },
      { kind: "environment", uid: "e1", name: "Team › Staging" },
      { kind: "globals", uid: "w1", name: "Team › Globals" },
    ]);
  });

  it("ticks a workspace by all, some or none of its picks", () => {
    const picks = [...sections[0].collections, ...sections[0].environments];
    expect(tickState(picks, [])).toBe("none");
    expect(tickState(picks, ["collection:c1"])).toBe("some");
    const all = withPicks(["collection:c1"], picks, true);
    expect(tickState(picks, all)).toBe("all");
    expect(withPicks(all, picks, false)).toEqual([]);
  });
});
