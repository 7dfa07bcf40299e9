import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { chooseCoreApi } from "../core/current";
import { createPreview } from "../preview/mock";
import { flushSettings, mergeStored, useSettings, zoomStep } from "./settings";
import { resetAllStores } from "./store";

function preview(seed: Record<string, string> = {}) {
  const made = createPreview({ sample: false, seed });
  chooseCoreApi(made.api);
  return made;
}

beforeEach(() => {
  resetAllStores();
  vi.stubGlobal("localStorage", { setItem: vi.fn() });
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe("useSettings", () => {
  it("starts from the defaults when the stored text does not read, and still pushes the network", async () => {
    const { calls } = preview({ settings: "{not json" });
    await useSettings.getState().load();
    const state = useSettings.getState();
    expect(state.loaded).toBe(true);
    expect(state.userAgent).toBe("Larkspire/0.1.0");
    expect(state.proxy.mode).toBe("off");
    expect(calls).toContain("set_network");
  });

  it("takes the user agent from app_info after a good read", async () => {
    preview({ settings: JSON.stringify({ language: "ru" }) });
    await useSettings.getState().load();
    expect(useSettings.getState()).toMatchObject({ language: "ru", userAgent: "Larkspire/0.8.1" });
  });

  it("writes ten quick changes once, 300 ms after the last", async () => {
    vi.useFakeTimers();
    const { calls, kv } = preview();
    await useSettings.getState().load();
    for (let i = 1; i <= 10; i++) {
      useSettings.getState().update({ timeoutMs: i * 100 });
      await vi.advanceTimersByTimeAsync(100);
    }
    expect(calls.filter((call) => call === "kv_set settings")).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(200);
    expect(calls.filter((call) => call === "kv_set settings")).toHaveLength(1);
    expect(JSON.parse(kv("settings")!).timeoutMs).toBe(1000);
  });

  it("pushes the network at once when a network setting changes, and only then", async () => {
    const { calls } = preview();
    await useSettings.getState().load();
    const pushes = () => calls.filter((call) => call === "set_network").length;
    const before = pushes();
    useSettings.getState().update({ wrapResponse: true });
    useSettings.getState().update({ caFile: "/etc/ca.pem" });
    await Promise.resolve();
    expect(pushes()).toBe(before + 1);
  });

  it("flushes a pending write at once", async () => {
    vi.useFakeTimers();
    const { kv } = preview();
    await useSettings.getState().load();
    useSettings.getState().update({ layout: "side" });
    await flushSettings();
    expect(JSON.parse(kv("settings")!).layout).toBe("side");
  });
});

describe("stored settings", () => {
  it("keep the stored proxy mode and get the default bypass", () => {
    expect(mergeStored({ proxy: { mode: "system" } }).proxy).toEqual({
      mode: "system",
      url: "",
      username: "",
      password: "",
      bypass: "localhost, 127.0.0.1, ::1",
    });
  });
});

describe("zoom steps", () => {
  const cases: [unknown, 1 | -1, number][] = [
    [1.5, 1, 1.5],
    [0.85, -1, 0.8],
    [1, 1, 1.1],
    [2, 1, 1.1],
    [Number.NaN, -1, 0.9],
    [0.8, -1, 0.8],
  ];
  for (const [zoom, direction, next] of cases) it(`${zoom} ${direction > 0 ? "in" : "out"}`, () => expect(zoomStep(zoom, direction)).toBe(next));
});

describe("the keyring notice", () => {
  it("shows the core's text when it says the settings' secrets stay in the clear", async () => {
    const made = createPreview({ sample: false });
    chooseCoreApi(made.api);
    await useSettings.getState().load();
    made.emit("keyring-unavailable", { message: "No keyring answers: the proxy password stays in the settings." });
    const { useUi } = await import("./ui");
    expect(useUi.getState().toasts.map((toast) => [toast.text, toast.kind])).toEqual([["No keyring answers: the proxy password stays in the settings.", "error"]]);
  });
});
