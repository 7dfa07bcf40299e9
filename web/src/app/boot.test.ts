// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from "vitest";
import { createApi } from "../core/api";
import type { Args } from "../core/contract";
import { createMockApi } from "../preview/mock";
import { resetAllStores } from "../stores/store";
import { useWorkspace } from "../stores/workspace";
import type { FeatureModule } from "../ui/feature";
import { boot } from "./boot";

beforeEach(() => {
  resetAllStores();
  document.body.innerHTML = '<div id="root"></div>';
});

// The preview, with one command made to fail.
function failing(command: string) {
  const preview = createMockApi();
  return createApi({
    isDesktop: false,
    invoke: <T,>(name: string, args: Args = {}) =>
      name === command ? Promise.reject(`Database error: ${name} failed`) : (preview.invoke as (c: string, a: Args) => Promise<T>)(name, args),
    listen: (event, callback) => preview.listen(event as never, callback as never),
    channel: (callback) => preview.channel(callback),
  });
}

describe("start-up", () => {
  it("runs the features' steps in order around the first render, and their services after it", async () => {
    const steps: string[] = [];
    const feature: FeatureModule = {
      name: "probe",
      load: async () => void steps.push(`load (workspace ready: ${useWorkspace.getState().ready})`),
      restore: async () => void steps.push(`restore (workspace ready: ${useWorkspace.getState().ready})`),
      start: () => void steps.push("start"),
    };
    await boot({ api: async () => createMockApi(), features: [feature], render: () => void steps.push("render") });
    expect(steps).toEqual(["load (workspace ready: false)", "restore (workspace ready: true)", "render", "start"]);
  });

  it("shows the could-not-start block when the workspace cannot be read, and draws nothing", async () => {
    const steps: string[] = [];
    await boot({ api: async () => failing("load_workspace"), features: [{ name: "probe", start: () => void steps.push("start") }], render: () => void steps.push("render") });
    const block = document.querySelector("#root > pre.boot-error");
    expect(block?.textContent).toBe("Larkspire could not start:\n\nDatabase error: load_workspace failed");
    expect(steps).toEqual([]);
  });

  it("starts with the default settings when they cannot be read", async () => {
    const rendered: string[] = [];
    await boot({ api: async () => failing("kv_get"), features: [], render: () => void rendered.push("render") });
    expect(rendered).toEqual(["render"]);
    expect(document.querySelector(".boot-error")).toBeNull();
  });
});
