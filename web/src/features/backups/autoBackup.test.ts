import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { chooseCoreApi } from "../../core/current";
import { createApi } from "../../core/api";
import type { Args } from "../../core/contract";
import { useSettings } from "../../stores/settings";
import { resetAllStores } from "../../stores/store";
import { useUi } from "../../stores/ui";
import { automaticBackups, everyMs, firstRunMs } from "./autoBackup";
import { keptBackups } from "./stamp";

// A core that records backup_auto calls and fails while `failing` is set.
function core() {
  const sent: Args[] = [];
  let failing = false;
  chooseCoreApi(
    createApi({
      isDesktop: true,
      invoke: async <T,>(command: string, args: Args = {}) => {
        if (command === "backup_auto") {
          sent.push(args);
          if (failing) throw "disk full";
          return null as T;
        }
        return { dir: "/b", count: 0, last: null } as T;
      },
      listen: async () => () => {},
      channel: () => ({ channel: 1 }),
    }),
  );
  return { sent, fail: (value: boolean) => (failing = value) };
}

beforeEach(() => {
  resetAllStores();
  vi.useFakeTimers();
  vi.stubGlobal("localStorage", { setItem: () => {} });
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe("automatic backups", () => {
  it("never asks while they are off", async () => {
    const { sent } = core();
    const stop = automaticBackups().start();
    await vi.advanceTimersByTimeAsync(firstRunMs + 3 * everyMs);
    expect(sent).toEqual([]);
    stop();
  });

  it("asks at once with 168 hours when switched to weekly, then on the timer", async () => {
    const { sent } = core();
    const stop = automaticBackups().start();
    useSettings.getState().update({ autoBackup: "weekly", autoBackupKeep: 3 });
    await vi.advanceTimersByTimeAsync(0);
    expect(sent[0]).toMatchObject({ dir: null, keep: 3, everyHours: 168 });
    expect(sent[0].stamp).toMatch(/^\d{4}-\d{2}-\d{2} \d{4}$/);
    await vi.advanceTimersByTimeAsync(firstRunMs + everyMs);
    expect(sent.length).toBeGreaterThanOrEqual(3);
    stop();
  });

  it("tells two failures in a row once, and again after a success", async () => {
    const { fail } = core();
    useSettings.setState({ autoBackup: "daily" });
    const backups = automaticBackups();
    const errors = () => useUi.getState().toasts.filter((toast) => toast.kind === "error").length;
    fail(true);
    await backups.run();
    await backups.run();
    expect(errors()).toBe(1);
    fail(false);
    await backups.run();
    fail(true);
    await backups.run();
    expect(errors()).toBe(2);
    expect(useUi.getState().toasts.at(-1)?.text).toBe("Cannot make an automatic backup: disk full");
  });
});

describe("kept backups", () => {
  const cases: [unknown, number][] = [[0, 1], [250, 100], [7.4, 7], ["x", 1], ["", 1], ["12", 12]];
  for (const [typed, kept] of cases) it(`${JSON.stringify(typed)} keeps ${kept}`, () => expect(keptBackups(typed)).toBe(kept));
});
