import { describe, expect, it } from "vitest";
import { paletteResults, paletteSearch, type PaletteCommand, type PaletteRequest } from "./results";

const request = (id: string, name: string, url = `https://api.test/${id}`, place = "Shop"): PaletteRequest => ({ id, name, method: "GET", url, place });
const command = (title: string): PaletteCommand => ({ title, run: () => {} });
const requests = [request("a", "List orders"), request("b", "Get user"), request("c", "Create order", "https://api.test/orders")];
const commands = [command("New request"), command("Import…"), command("Switch to dark theme")];
const titles = (groups: ReturnType<typeof paletteResults>) =>
  groups.map((group) => [group.title, group.entries.map((entry) => (entry.kind === "request" ? entry.request.name : entry.command.title))]);

describe("the palette's results", () => {
  it("lists the open requests first, then the others, without repeats, for an empty text", () => {
    expect(titles(paletteResults("  ", requests, ["c", "a", "gone"], commands))).toEqual([["Recent and open", ["Create order", "List orders", "Get user"]]]);
  });

  it("lists only commands after >, all of them with nothing else", () => {
    expect(titles(paletteResults(">", requests, [], commands))).toEqual([[null, ["New request", "Import…", "Switch to dark theme"]]]);
    expect(titles(paletteResults("> theme", requests, [], commands))).toEqual([[null, ["Switch to dark theme"]]]);
  });

  it("ranks matching requests by their fields, then the matching commands", () => {
    const groups = paletteResults("order", requests, [], [...commands, command("Reorder nothing")]);
    expect(titles(groups)).toEqual([
      ["Requests", ["List orders", "Create order"]],
      ["Commands", ["Reorder nothing"]],
    ]);
    expect(groups[0].entries[0].positions).toEqual([5, 6, 7, 8, 9]);
    expect(paletteResults("zebra", requests, [], commands)).toEqual([]);
  });
});

describe("the palette's search over one workspace", () => {
  const many = Array.from({ length: 300 }, (_, at) => request(`r${at}`, `${["List", "Get", "Create"][at % 3]} ${["users", "orders", "refunds"][at % 7 % 3]} ${at}`, `https://api${at % 5}.test/v2/${at}`, `Shop › F${at % 4}`));
  it.each(["get orders 12", "lst ord", "api3 refunds", "Create  users 2", "g"])("answers each keystroke of %j as a search from scratch would", (query) => {
    const search = paletteSearch(many);
    for (let end = 1; end <= query.length; end++) {
      const text = query.slice(0, end);
      expect(titles(search(text, [], commands))).toEqual(titles(paletteResults(text, many, [], commands)));
    }
    // Back to a shorter text, and on to another one.
    expect(titles(search("cre", [], commands))).toEqual(titles(paletteResults("cre", many, [], commands)));
    expect(titles(search("", ["r5"], commands))[0][1]).toHaveLength(30);
  });
});
