import { describe, expect, it } from "vitest";
import { deletion } from "./counts";
import { sample, workspaceOf } from "./fixture";

describe("deletion", () => {
  const tree = sample();
  const cases = [
    { id: "Acme", contained: 9, removed: ["Auth", "login", "logout", "Users", "list", "Admin", "grant", "Empty", "health"] },
    { id: "Users", contained: 3, removed: ["Users", "list", "Admin", "grant"] },
    { id: "health", contained: 0, removed: ["health"] },
    { id: "Empty", contained: 0, removed: ["Empty"] },
  ];
  for (const c of cases) {
    it(c.id, () => expect(deletion(c.id, tree)).toEqual({ removed: c.removed, contained: c.contained }));
  }

  it("counts a collection of 3 folders holding 7 requests as 10 items", () => {
    const requests = (names: string) => names.split(" ").map((name) => [name, "request"] as [string, "request"]);
    const shop = workspaceOf({ Shop: [["a", "folder", requests("a1 a2 a3")], ["b", "folder", requests("b1 b2")], ["c", "folder", requests("c1 c2")]] });
    expect(deletion("Shop", shop)?.contained).toBe(10);
  });

  it("knows nothing of an id that names nothing", () => expect(deletion("gone", tree)).toBeNull());
});
