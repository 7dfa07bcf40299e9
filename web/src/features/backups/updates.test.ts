import { beforeEach, describe, expect, it } from "vitest";
import { createApi } from "../../core/api";
import type { Args, UpdateStatus } from "../../core/contract";
import { chooseCoreApi } from "../../core/current";
import { resetAllStores } from "../../stores/store";
import { useUi } from "../../stores/ui";
import { useUpdates } from "./store";
import { afterUpdate } from "./updates";

const checkAsked = () => useUpdates.getState().checkAsked();
const storeStatus = (status: UpdateStatus) => useUpdates.getState().storeStatus(status);

// A core with a key-value store, the running version and a scripted update check.
function core(kv: Record<string, string> = {}, check: Args = { state: "upToDate", checkedAt: 1 }) {
  const calls: string[] = [];
  chooseCoreApi(
    createApi({
      isDesktop: true,
      invoke: async <T,>(command: string, args: Args = {}) => {
        calls.push(command);
        if (command === "kv_get") return (kv[args.key as string] ?? null) as T;
        if (command === "kv_set") return void (kv[args.key as string] = args.value as string) as T;
        if (command === "app_info") return { version: "0.8.1", dataDir: "/d", userAgent: "Larkspire/0.8.1", backupDir: "/d/Backups" } as T;
        if (command === "update_check") return check as T;
        return null as T;
      },
      listen: async () => () => {},
      channel: () => ({ channel: 1 }),
    }),
  );
  return { kv, calls };
}

const toasts = () => useUi.getState().toasts.map((toast) => toast.text);

beforeEach(() => resetAllStores());

describe("update checks asked by the user", () => {
  it("only repeats the ready notice while an update is ready", async () => {
    const { calls } = core();
    useUpdates.setState({ status: { state: "ready", version: "0.9.0" } });
    await checkAsked();
    expect(calls).not.toContain("update_check");
    expect(toasts()).toEqual(["Larkspire 0.9.0 is ready: click “Update” to restart"]);
  });

  it("says updates are off in development builds and checks nothing", async () => {
    const { calls } = core();
    useUpdates.setState({ status: { state: "disabled" } });
    await checkAsked();
    expect(calls).toEqual([]);
    expect(toasts()).toEqual(["Updates are off in development builds"]);
  });

  it("tells the outcome of its check, then stays quiet for later statuses", async () => {
    core();
    await checkAsked();
    expect(toasts()).toEqual(["Larkspire is up to date"]);
    storeStatus({ state: "error", message: "offline" });
    expect(toasts()).toEqual(["Larkspire is up to date"]);
  });

  it("tells a download once, when it starts, and the failure that ends it", async () => {
    core({}, { state: "downloading", version: "0.9.0", percent: 10 });
    await checkAsked();
    storeStatus({ state: "downloading", version: "0.9.0", percent: 50 });
    storeStatus({ state: "error", message: "signature" });
    expect(toasts()).toEqual(["Downloading Larkspire 0.9.0…", "Cannot check for updates: signature"]);
  });
});

describe("after an update", () => {
  const cases = [
    { name: "opens What's new when it names the running version", kept: { version: "0.8.1", from: "0.7.1", notes: "n" }, opened: { version: "0.8.1", from: "0.7.1", updated: true, notes: "n" } },
    { name: "opens nothing when the install did not happen", kept: { version: "0.9.0", from: "0.8.1" }, opened: undefined },
  ];
  for (const { name, kept, opened } of cases) {
    it(name, async () => {
      const { kv } = core({ "updated-to": JSON.stringify(kept) });
      await afterUpdate();
      expect(kv["updated-to"]).toBe("");
      expect(useUi.getState().dialogs.whatsNew).toEqual(opened);
    });
  }
});
