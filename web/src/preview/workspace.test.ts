import { describe, expect, it } from "vitest";
import { createMockApi } from "./mock";

async function emptyPreview() {
  const api = createMockApi({ sample: false });
  const collection = await api.createCollection("C");
  const other = await api.createCollection("D");
  return { api, collection, other };
}

const request = { method: "GET", url: "https://example.test/" };

describe("the preview's workspace", () => {
  it("moves the last of four siblings first and renumbers them", async () => {
    const { api, collection } = await emptyPreview();
    const rows = [];
    for (const name of ["a", "b", "c", "d"]) rows.push(await api.createRequest(collection.id, null, name, request));
    const items = await api.moveItem(rows[3].id, collection.id, null, 0);
    expect(items.map((item) => [item.name, item.sort])).toEqual([["d", 0], ["a", 1], ["b", 2], ["c", 3]]);
  });

  const refusals = [
    { name: "into itself", target: "self", message: "A folder cannot be moved into itself" },
    { name: "into its own subfolder", target: "grandchild", message: "A folder cannot be moved into its own subfolder" },
    { name: "into a request", target: "request", message: "Items can only be moved into folders" },
  ];
  for (const { name, target, message } of refusals) {
    it(`refuses a move ${name}`, async () => {
      const { api, collection } = await emptyPreview();
      const folder = await api.createFolder(collection.id, null, "F");
      const child = await api.createFolder(collection.id, folder.id, "G");
      const grandchild = await api.createFolder(collection.id, child.id, "H");
      const leaf = await api.createRequest(collection.id, null, "R", request);
      const ids: Record<string, string> = { self: folder.id, grandchild: grandchild.id, request: leaf.id };
      await expect(api.moveItem(folder.id, collection.id, ids[target], 0)).rejects.toBe(message);
    });
  }

  it("carries a folder's subtree into another collection", async () => {
    const { api, collection, other } = await emptyPreview();
    const folder = await api.createFolder(collection.id, null, "F");
    await api.createRequest(collection.id, folder.id, "R", request);
    const items = await api.moveItem(folder.id, other.id, null, 0);
    expect(items.map((item) => item.collectionId)).toEqual([other.id, other.id]);
  });

  it("places a copy right after its source, with the language's name", async () => {
    const { api, collection } = await emptyPreview();
    const first = await api.createRequest(collection.id, null, "first", request);
    await api.createRequest(collection.id, null, "second", request);
    await api.setLanguage("ru");
    const { id, items } = await api.duplicateItem(first.id);
    expect(items.map((item) => item.name)).toEqual(["first", "first (копия)", "second"]);
    expect(items.find((item) => item.id === id)?.name).toBe("first (копия)");
  });

  it("never shares objects with its callers", async () => {
    const { api, collection } = await emptyPreview();
    const data = { method: "GET", url: "https://a.test/" };
    const row = await api.createRequest(collection.id, null, "R", data);
    data.url = "changed";
    const stored = await api.getRequest(row.id);
    stored.data.url = "changed too";
    expect((await api.getRequest(row.id)).data.url).toBe("https://a.test/");
  });

  it("answers a missing request with the core's text", async () => {
    const { api } = await emptyPreview();
    await expect(api.getRequest("nope")).rejects.toBe("Not found: request nope");
  });
});
