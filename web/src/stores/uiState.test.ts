import { beforeEach, describe, expect, it, vi } from "vitest";
import { chooseCoreApi } from "../core/current";
import { createPreview } from "../preview/mock";
import { resetAllStores } from "./store";
import { useUi } from "./ui";
import { restoreUiState } from "./uiState";
import { useWorkspace } from "./workspace";

async function started(ui: unknown) {
  const preview = createPreview({ seed: { ui: typeof ui === "string" ? ui : JSON.stringify(ui) } });
  chooseCoreApi(preview.api);
  await useWorkspace.getState().load();
  return preview;
}

beforeEach(() => resetAllStores());

describe("the kept ui state", () => {
  it("restores only what still exists, and only a real section", async () => {
    const { api } = await started({ expanded: ["gone-folder"], activeEnvId: "gone-env", section: "settings" });
    const workspace = await api.loadWorkspace();
    const folder = workspace.items.find((item) => item.kind === "folder")!;
    await started({ expanded: ["gone-folder", folder.id], activeEnvId: "env-development", section: "history" });
    await restoreUiState();
    expect(useWorkspace.getState().activeEnvId).toBe("env-development");
    expect(useUi.getState().section).toBe("history");
  });

  it("leaves everything as it was for a deleted folder, a deleted environment and no section", async () => {
    await started({ expanded: ["gone-folder"], activeEnvId: "gone-env", section: "settings" });
    await restoreUiState();
    expect(useWorkspace.getState().expanded).toEqual({});
    expect(useWorkspace.getState().activeEnvId).toBeNull();
    expect(useUi.getState().section).toBe("collections");
  });

  it("ignores a value that does not read, then writes changes 400 ms after the last", async () => {
    vi.useFakeTimers();
    const { kv } = await started("{broken");
    await restoreUiState();
    useUi.setState({ section: "environments" });
    useWorkspace.getState().setExpanded("x", true);
    await vi.advanceTimersByTimeAsync(399);
    expect(kv("ui")).toBe("{broken");
    await vi.advanceTimersByTimeAsync(1);
    expect(JSON.parse(kv("ui")!)).toEqual({ expanded: ["x"], activeEnvId: null, section: "environments" });
    vi.useRealTimers();
  });
});
