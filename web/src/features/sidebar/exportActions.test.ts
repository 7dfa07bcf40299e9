import { beforeEach, describe, expect, it, vi } from "vitest";
import type { CoreApi } from "../../core/api";
import { chooseCoreApi } from "../../core/current";
import { useUi } from "../../stores/ui";
import { resetAllStores } from "../../stores/store";
import { exportCollection } from "./exportActions";

function answering(path: string | null, exported: () => Promise<number>) {
  const api = { pickSavePath: vi.fn(async () => path), exportCollection: vi.fn(exported) };
  chooseCoreApi(api as unknown as CoreApi);
  return api;
}

const toasts = () => useUi.getState().toasts.map((toast) => [toast.text, toast.kind]);

beforeEach(() => resetAllStores());

describe("exporting a collection", () => {
  it.each([
    [0, "Exported “a/b:c”"],
    [1, "Exported “a/b:c”: 1 WebSocket request stayed out, Postman’s format has none."],
    [2, "Exported “a/b:c”: 2 WebSocket requests stayed out, Postman’s format has none."],
  ])("with %i WebSocket requests left out", async (count, text) => {
    const api = answering("/tmp/out.json", async () => count);
    await exportCollection("c1", "a/b:c");
    expect(api.pickSavePath).toHaveBeenCalledWith({
      title: "Export collection",
      defaultPath: "a b c.collection.json",
      filters: [{ name: "Collection (JSON)", extensions: ["json"] }],
    });
    expect(api.exportCollection).toHaveBeenCalledWith("c1", "/tmp/out.json");
    expect(toasts()).toEqual([[text, "success"]]);
  });

  it("does nothing when the dialog is cancelled, and tells a failure", async () => {
    const cancelled = answering(null, async () => 0);
    await exportCollection("c1", "Shop");
    expect(cancelled.exportCollection).not.toHaveBeenCalled();
    expect(toasts()).toEqual([]);

    answering("/tmp/out.json", async () => Promise.reject("Not found: collection c1"));
    await exportCollection("c1", "Shop");
    expect(toasts()).toEqual([["Export failed: Not found: collection c1", "error"]]);
  });
});
