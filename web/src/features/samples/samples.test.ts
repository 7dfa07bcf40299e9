import { beforeEach, describe, expect, it } from "vitest";
import { chooseCoreApi } from "../../core/current";
import { createPreview } from "../../preview/mock";
import { resetAllStores } from "../../stores/store";
import { useUi } from "../../stores/ui";
import { useWorkspace } from "../../stores/workspace";
import { createSampleCollection, hasSampleCollection } from "./create";
import { sampleName } from "./sample";

beforeEach(() => resetAllStores());

// The collection's tree as the workspace holds it: folder and request names in order.
function treeOf(collectionId: string): [string, string[]][] {
  const items = Object.values(useWorkspace.getState().items).sort((a, b) => a.sort - b.sort);
  return items
    .filter((item) => item.collectionId === collectionId && item.parentId === null)
    .map((folder) => [folder.name, items.filter((item) => item.parentId === folder.id).map((item) => item.name)]);
}

describe("creating the sample collection", () => {
  it("makes its folders and requests in order through the workspace commands only", async () => {
    const made = createPreview({ sample: false });
    chooseCoreApi(made.api);
    await createSampleCollection();
    const [collection] = Object.values(useWorkspace.getState().collections);
    expect(collection.name).toBe(sampleName);
    expect(treeOf(collection.id)).toEqual([
      ["Basics", ["Get with query", "Post JSON", "Put form", "Patch", "Delete", "Path variable"]],
      ["Auth", ["Bearer from folder", "Basic auth", "API key in header", "No auth"]],
      ["Responses", ["Status 404", "Delay 2 seconds", "Three redirects", "Gzip", "PNG image", "HTML page", "XML document", "Large JSON (5000 items)", "Connection refused"]],
      ["Scripts", ["Console output", "pm.sendRequest", "Chart in Visualize", "Table in Visualize"]],
    ]);
    // Nothing is fetched while it is made: it is made the same offline.
    const commands = new Set(made.calls.filter((call) => !call.endsWith(" answered")).map((call) => call.split(" ")[0]));
    expect([...commands].sort()).toEqual(["create_collection", "create_folder", "create_request", "load_workspace", "save_folder"]);
    expect(useWorkspace.getState().expanded[collection.id]).toBe(true);
    expect(useUi.getState().toasts.map((toast) => toast.text)).toEqual(["The sample collection is ready. Open a request and click Send."]);
  });

  it("keeps the auth and descriptions of folders and the parts of requests", async () => {
    chooseCoreApi(createPreview({ sample: false }).api);
    await createSampleCollection();
    const items = Object.values(useWorkspace.getState().items);
    const find = (name: string) => items.find((item) => item.name === name)!;
    expect(find("Auth").auth).toMatchObject({ type: "bearer", bearerToken: "{{token}}" });
    expect(find("Scripts").auth).toMatchObject({ type: "inherit" });
    expect(find("Basics").auth?.type ?? "inherit").toBe("inherit");
    const [collection] = Object.values(useWorkspace.getState().collections);
    expect(collection.data.auth).toMatchObject({ type: "none" });
    expect(collection.data.variables?.find((variable) => variable.key === "token")).toMatchObject({ value: "fake-value-574", secret: true });
  });

  it("makes another copy each time, and the welcome view's check sees it", async () => {
    chooseCoreApi(createPreview({ sample: false }).api);
    expect(hasSampleCollection(Object.values(useWorkspace.getState().collections))).toBe(false);
    await createSampleCollection();
    await createSampleCollection();
    const names = Object.values(useWorkspace.getState().collections).map((collection) => collection.name);
    expect(names).toEqual([sampleName, sampleName]);
    expect(hasSampleCollection(Object.values(useWorkspace.getState().collections))).toBe(true);
  });

  it("stops at a failure, keeps what was made and says why", async () => {
    const api = createPreview({ sample: false }).api;
    let requests = 0;
    const createRequest: typeof api.createRequest = (...args) => (++requests === 3 ? Promise.reject("disk full") : api.createRequest(...args));
    chooseCoreApi({ ...api, createRequest });
    await createSampleCollection();
    expect(useUi.getState().toasts.map((toast) => toast.text)).toEqual(["Cannot create the sample: disk full"]);
    await useWorkspace.getState().load();
    expect(Object.values(useWorkspace.getState().items).filter((item) => item.kind === "request").map((item) => item.name)).toEqual(["Get with query", "Post JSON"]);
  });
});
