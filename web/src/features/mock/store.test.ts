import { beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { chooseCoreApi } from "../../core/current";
import { createPreview } from "../../preview/mock";
import { useSettings } from "../../stores/settings";
import { resetAllStores } from "../../stores/store";
import { isDirty, openRequest, useTabs, type RequestTab } from "../../stores/tabs";
import { useWorkspace } from "../../stores/workspace";
import { startMockServices } from "./layer";
import { serverOf, useMockServers } from "./store";

let calls: string[] = [];

beforeAll(() => {
  chooseCoreApi(createPreview().api);
  startMockServices();
});

beforeEach(async () => {
  resetAllStores();
  const made = createPreview();
  chooseCoreApi(made.api);
  calls = made.calls;
  vi.stubGlobal("localStorage", { setItem: vi.fn(), getItem: vi.fn(() => null) });
  await Promise.all([useSettings.getState().load(), useWorkspace.getState().load()]);
});

const collectionNamed = (name: string) => Object.values(useWorkspace.getState().collections).find((collection) => collection.name === name)!.id;
const requestNamed = (name: string) => Object.values(useWorkspace.getState().items).find((item) => item.name === name)!.id;
const recordCalls = () => calls.filter((call) => call === "mock_record").length;

describe("useMockServers", () => {
  it("sends the recording again only when the service address it detects changed", async () => {
    const acme = collectionNamed("Acme Store API");
    const mock = useMockServers.getState();
    await mock.start(acme, null);
    await mock.setRecording(acme, true);
    expect(serverOf(useMockServers.getState(), acme).recording).toBe(true);
    expect(recordCalls()).toBe(1);

    // The production environment gives the same address as the collection's own value.
    useWorkspace.getState().setActiveEnv("env-production");
    useSettings.getState().update({ sidebarWidth: 300 });
    await vi.waitFor(() => expect(calls.filter((call) => call === "mock_record answered")).toHaveLength(1));
    expect(recordCalls()).toBe(1);

    useWorkspace.getState().setActiveEnv("env-development");
    await vi.waitFor(() => expect(recordCalls()).toBe(2));
    const sent = JSON.parse(useMockServers.getState().recordingKeys[acme]);
    expect(sent.target).toBe("http://localhost:8080/v2");

    // The settings' options go into the setting too.
    useSettings.getState().update({ timeoutMs: 1234 });
    await vi.waitFor(() => expect(recordCalls()).toBe(3));
    expect(JSON.parse(useMockServers.getState().recordingKeys[acme]).options.timeoutMs).toBe(1234);
  });

  it("stops the server of a collection that is deleted", async () => {
    const acme = collectionNamed("Acme Store API");
    const billing = collectionNamed("Billing Service");
    await useMockServers.getState().start(acme, null);
    await useMockServers.getState().start(billing, null);
    useWorkspace.getState().removeCollection(acme);
    expect(serverOf(useMockServers.getState(), acme).status).toBe("stopped");
    expect(serverOf(useMockServers.getState(), billing).status).toBe("running");
    await vi.waitFor(() => expect(calls).toContain("mock_stop answered"));
  });

  it("gives the recorded request's open tabs its example count and loads its examples again", async () => {
    const acme = collectionNamed("Acme Store API");
    const signIn = requestNamed("Sign in");
    await openRequest(signIn, { preview: false });
    await useMockServers.getState().start(acme, null);
    const { run } = serverOf(useMockServers.getState(), acme);
    const entry = { id: 90, at: 0, method: "POST", path: "/auth/login", status: 200, ms: 4, live: true, saved: "new" as const, requestId: signIn, examples: 3 };

    useMockServers.getState().receive(acme, run - 1, [entry]);
    const before = useTabs.getState().tabs.find((tab) => tab.kind === "request" && tab.itemId === signIn) as RequestTab;
    expect(before.draft.examples ?? 0).toBe(0);

    useMockServers.getState().receive(acme, run, [entry]);
    const tab = useTabs.getState().tabs.find((each) => each.id === before.id) as RequestTab;
    expect(tab.draft.examples).toBe(3);
    expect(tab.saved.examples).toBe(3);
    expect(tab.exampleRevision).toBe(1);
    expect(isDirty(tab)).toBe(false);
  });

  it("draws a busy server's log a few times, not once a batch, and counts every call", async () => {
    const acme = collectionNamed("Acme Store API");
    await useMockServers.getState().start(acme, null);
    const { run } = serverOf(useMockServers.getState(), acme);
    await vi.waitFor(() => expect(serverOf(useMockServers.getState(), acme).entries.length).toBeGreaterThan(0));
    const before = serverOf(useMockServers.getState(), acme);
    const calls = before.entries.length + before.dropped;
    let redraws = 0;
    const unsubscribe = useMockServers.subscribe((state, previous) => {
      if (serverOf(state, acme).entries !== serverOf(previous, acme).entries) redraws += 1;
    });
    const entry = (id: number) => ({ id, at: 0, method: "GET", path: "/users/7", status: 200, ms: 0 });
    for (let batch = 0; batch < 40; batch++)
      useMockServers.getState().receive(acme, run, [{ ...entry(batch * 100), skipped: 5 }, ...Array.from({ length: 99 }, (_, i) => entry(batch * 100 + i + 1))]);
    await vi.waitFor(() => {
      const server = serverOf(useMockServers.getState(), acme);
      expect(server.entries.length + server.dropped).toBe(calls + 40 * 105);
    });
    unsubscribe();
    expect(redraws).toBeLessThanOrEqual(2);
    expect(serverOf(useMockServers.getState(), acme).entries).toHaveLength(2000);
  });
});
