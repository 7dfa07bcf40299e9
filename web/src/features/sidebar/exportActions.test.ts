import { beforeEach, describe, expect, it, vi } from "vitest";
import type { CoreApi } from "../../core/api";
import { chooseCoreApi } from "../../core/current";
import { useUi } from "../../stores/ui";
import { resetAllStores } from "../../stores/store";
import { exportCollection, exportEnvironment } from "./exportActions";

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

describe("exporting an environment", () => {
  function environmentApi(path: string | null, exported: () => Promise<null> = async () => null) {
    const api = { pickSavePath: vi.fn(async () => path), exportEnvironment: vi.fn(exported) };
    chooseCoreApi(api as unknown as CoreApi);
    return api;
  }

  it.each([
    [false, false, "Staging.environment.json"],
    [true, true, "Staging.globals.json"],
  ])("global %s, secrets %s", async (isGlobal, includeSecrets, defaultPath) => {
    const api = environmentApi("/tmp/env.json");
    await exportEnvironment("e1", "Staging", isGlobal, includeSecrets);
    expect(api.pickSavePath).toHaveBeenCalledWith({
      title: "Export environment",
      defaultPath,
      filters: [{ name: "Environment (JSON)", extensions: ["json"] }],
    });
    expect(api.exportEnvironment).toHaveBeenCalledWith("e1", "/tmp/env.json", includeSecrets);
    expect(toasts()).toEqual([["Exported “Staging”", "success"]]);
  });

  it("writes nothing when the dialog is cancelled, and tells a failure", async () => {
    const cancelled = environmentApi(null);
    await exportEnvironment("e1", "Staging", false, false);
    expect(cancelled.exportEnvironment).not.toHaveBeenCalled();
    environmentApi("/tmp/env.json", async () => Promise.reject("Not found: environment e1"));
    await exportEnvironment("e1", "Staging", false, false);
    expect(toasts()).toEqual([["Export failed: Not found: environment e1", "error"]]);
  });
});
