import { beforeEach, describe, expect, it, vi } from "vitest";
import { chooseCoreApi } from "../../core/current";
import { createPreview } from "../../preview/mock";
import { resetAllStores } from "../../stores/store";
import { useUi } from "../../stores/ui";
import { loadSettingsOf, loadTestsKey, useLoadTests } from "./store";

function preview(seed: Record<string, string> = {}) {
  const made = createPreview({ sample: false, seed });
  chooseCoreApi(made.api);
  return made;
}

const stored = (kv: (key: string) => string | null) => JSON.parse(kv(loadTestsKey) ?? "null");

beforeEach(() => resetAllStores());

describe("useLoadTests", () => {
  it("reads once, keeps what changed during the read, and writes the whole object", async () => {
    const { kv, calls } = preview({ [loadTestsKey]: JSON.stringify({ f1: { users: 5 } }) });
    const reading = useLoadTests.getState().loadLoadSettings();
    const again = useLoadTests.getState().loadLoadSettings();
    useLoadTests.getState().updateLoadSettings({ collectionId: "c1", folderId: null }, { users: 7 });
    expect(await Promise.all([reading, again])).toEqual([true, true]);
    expect(calls.filter((name) => name === `kv_get ${loadTestsKey}`)).toHaveLength(1);
    await vi.waitFor(() => expect(stored(kv)?.["collection:c1"]?.users).toBe(7));
    expect(stored(kv).f1).toEqual({ users: 5 });
    expect(loadSettingsOf(useLoadTests.getState().settings, { collectionId: "c1", folderId: null })).toMatchObject({ users: 7, profile: "ramp", duration: 60 });
  });

  it("writes nothing over stored tests it could not read", async () => {
    const { kv } = preview({ [loadTestsKey]: "[1]" });
    expect(await useLoadTests.getState().loadLoadSettings()).toBe(false);
    expect(useUi.getState().toasts.map((toast) => toast.text)).toEqual(["Cannot load the load tests: The load test settings could not be loaded."]);
    useLoadTests.getState().updateLoadSettings({ collectionId: "c1", folderId: "f1" }, { users: 3 });
    await useLoadTests.getState().flushLoadSettings();
    expect(kv(loadTestsKey)).toBe("[1]");
  });
});
