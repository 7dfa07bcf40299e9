// The collections' mock servers: their state, call logs, ports, delays and recording.
import type { MockLogEntry, MockRoute, RequestData } from "../../core/contract";
import { coreApi } from "../../core/current";
import { translate } from "../../i18n";
import { errorText } from "../../core/errors";
import { useSettings } from "../../stores/settings";
import { useTabs } from "../../stores/tabs";
import { defineStore } from "../../stores/store";
import { useWorkspace } from "../../stores/workspace";
import { useVault } from "../../stores/vault";
import { buildScope } from "../../variables/build";
import { pacedBatches, type BatchPacer } from "./logPace";
import { appendEntries, baseVariable, clampDelay, detectedOrigin, recordingSetting, serverAddress } from "./model";

export type MockStatus = "stopped" | "starting" | "running";

export interface MockServerState {
  status: MockStatus;
  port: number | null;
  error: string | null;
  routes: MockRoute[];
  entries: MockLogEntry[];
  dropped: number;
  run: number;
  delay: number;
  override: string | null;
  recording: boolean;
  target: string | null;
  recordError: string | null;
}

export const stoppedServer = (): MockServerState => ({
  status: "stopped", port: null, error: null, routes: [], entries: [], dropped: 0, run: 0, delay: 0,
  override: null, recording: false, target: null, recordError: null,
});

export interface MockServersState {
  servers: Record<string, MockServerState>;
  // The recording setting last sent per collection, as JSON text.
  recordingKeys: Record<string, string>;
  runs: number;
  start(collectionId: string, port: number | null): Promise<void>;
  stop(collectionId: string): Promise<void>;
  setDelay(collectionId: string, value: unknown): Promise<void>;
  setRecording(collectionId: string, on: boolean): Promise<void>;
  setTarget(collectionId: string, text: string): Promise<void>;
  setOverride(collectionId: string, on: boolean): void;
  clearLog(collectionId: string): void;
  receive(collectionId: string, run: number, batch: MockLogEntry[]): void;
  // Sends every recording server's setting again where it changed.
  reapplyRecordings(): Promise<void>;
  restoreRunning(): Promise<void>;
}

export const initialMockServers = () => ({ servers: {}, recordingKeys: {}, runs: 0 });

// One shared value for every collection without a server, so selectors stay stable.
const noServer: MockServerState = Object.freeze(stoppedServer()) as MockServerState;

export const serverOf = (state: Pick<MockServersState, "servers">, collectionId: string) =>
  state.servers[collectionId] ?? noServer;

async function kvObject(key: string): Promise<Record<string, number>> {
  try {
    const text = await coreApi().kvGet(key);
    const value = text ? JSON.parse(text) : {};
    return value && typeof value === "object" && !Array.isArray(value) ? value : {};
  } catch {
    return {};
  }
}

async function kvRemember(key: string, collectionId: string, value: number): Promise<void> {
  const stored = await kvObject(key);
  if (stored[collectionId] === value) return;
  await coreApi().kvSet(key, JSON.stringify({ ...stored, [collectionId]: value })).catch(() => {});
}

export function collectionUrls(collectionId: string): string[] {
  return Object.values(useWorkspace.getState().items)
    .filter((item) => item.collectionId === collectionId && item.kind === "request" && typeof item.url === "string")
    .map((item) => item.url as string);
}

export const collectionBaseVariable = (collectionId: string) => baseVariable(collectionUrls(collectionId));

// The active environment, the collection, the globals and the vault: never the mock layer.
function serviceScope(collectionId: string) {
  const { environments, activeEnvId, collections, globals } = useWorkspace.getState();
  const collection = collections[collectionId];
  return buildScope({
    environment: environments.find((entry) => entry.id === activeEnvId) ?? null,
    collection: collection ? { id: collection.id, name: collection.name, variables: collection.data?.variables ?? [] } : null,
    globals,
    vault: useVault.getState().secrets,
  });
}

// The service's address the collection's requests point at.
export function detectedService(collectionId: string): string | null {
  const variable = collectionBaseVariable(collectionId);
  if (!variable) return detectedOrigin(collectionUrls(collectionId));
  const value = serviceScope(collectionId).resolve(`{{${variable}}}`).trim();
  return value && !value.includes("{{") ? value : null;
}

// The request's open tabs get its new example count, in the draft and the saved copy,
// and load its examples again.
function setExampleCount(requestId: string, count: number): void {
  const tabs = useTabs.getState();
  const withCount = (data: unknown) => ({ ...(data as RequestData), examples: count });
  for (const tab of tabs.tabs)
    if (tab.kind === "request" && tab.itemId === requestId)
      tabs.patch(tab.id, { draft: withCount(tab.draft), saved: withCount(tab.saved), exampleRevision: (tab.exampleRevision ?? 0) + 1 });
}

export const useMockServers = defineStore<MockServersState>((set, get) => {
  const patch = (collectionId: string, change: Partial<MockServerState>) =>
    set({ servers: { ...get().servers, [collectionId]: { ...serverOf(get(), collectionId), ...change } } });
  const forgetKey = (collectionId: string) => {
    const keys = { ...get().recordingKeys };
    delete keys[collectionId];
    set({ recordingKeys: keys });
  };
  const nextRun = () => {
    const run = get().runs + 1;
    set({ runs: run });
    return run;
  };
  // Each running server's log on its way to the view, paced so a busy server
  // redraws the log a few times a second rather than with every batch.
  const pacers = new Map<string, { run: number; pacer: BatchPacer<MockLogEntry> }>();
  const pacerOf = (collectionId: string, run: number) => {
    const known = pacers.get(collectionId);
    if (known?.run === run) return known.pacer;
    known?.pacer.drop();
    const pacer = pacedBatches<MockLogEntry>((entries) => {
      const server = serverOf(get(), collectionId);
      if (server.run === run) patch(collectionId, appendEntries(server, entries));
    });
    pacers.set(collectionId, { run, pacer });
    return pacer;
  };
  const dropPacer = (collectionId: string) => {
    pacers.get(collectionId)?.pacer.drop();
    pacers.delete(collectionId);
  };
  const refreshRoutes = (collectionId: string) =>
    coreApi().mockRoutes(collectionId).then((routes) => patch(collectionId, { routes }), () => {});
  const stopRecording = (collectionId: string, recordError: string | null) => {
    patch(collectionId, { recording: false, recordError });
    forgetKey(collectionId);
    return coreApi().mockRecord(collectionId, null).then(() => {}, () => {});
  };

  const applyRecording = async (collectionId: string) => {
    const server = serverOf(get(), collectionId);
    const target = (server.target ?? detectedService(collectionId) ?? "").trim();
    if (!target) return stopRecording(collectionId, translate("Give the address of the service."));
    const settings = useSettings.getState();
    const setting = recordingSetting(target, collectionBaseVariable(collectionId), settings);
    const key = JSON.stringify(setting);
    if (get().recordingKeys[collectionId] === key) return;
    set({ recordingKeys: { ...get().recordingKeys, [collectionId]: key } });
    try {
      await coreApi().mockRecord(collectionId, setting);
      if (get().recordingKeys[collectionId] === key) patch(collectionId, { recording: true, recordError: null });
    } catch (error) {
      if (get().recordingKeys[collectionId] === key) await stopRecording(collectionId, errorText(error));
    }
  };

  return {
    ...initialMockServers(),
    async start(collectionId, port) {
      if (serverOf(get(), collectionId).status !== "stopped") return;
      forgetKey(collectionId);
      dropPacer(collectionId);
      const run = nextRun();
      patch(collectionId, { status: "starting", error: null, run, entries: [], dropped: 0, override: null });
      const [ports, delays] = await Promise.all([kvObject("mock.ports"), kvObject("mock.delays")]);
      const chosen = port ?? (typeof ports[collectionId] === "number" ? ports[collectionId] : null);
      const delay = clampDelay(delays[collectionId] ?? 0);
      patch(collectionId, { delay });
      const api = coreApi();
      try {
        const answer = await api.mockStartRaw(collectionId, chosen, delay, api.channel<MockLogEntry[]>((batch) => get().receive(collectionId, run, batch)));
        const now = serverOf(get(), collectionId);
        if (now.run !== run || now.status !== "starting") {
          await api.mockStop(collectionId).catch(() => {});
          return;
        }
        patch(collectionId, { status: "running", port: answer.port, routes: answer.routes });
        await kvRemember("mock.ports", collectionId, answer.port);
      } catch (error) {
        if (serverOf(get(), collectionId).run === run) patch(collectionId, { status: "stopped", error: errorText(error) });
      }
    },
    async stop(collectionId) {
      patch(collectionId, { status: "stopped", override: null, recording: false, recordError: null });
      forgetKey(collectionId);
      await coreApi().mockStop(collectionId).catch(() => {});
    },
    async setDelay(collectionId, value) {
      const delay = clampDelay(value);
      patch(collectionId, { delay });
      if (serverOf(get(), collectionId).status === "running") await coreApi().mockSetDelay(collectionId, delay).catch(() => {});
      await kvRemember("mock.delays", collectionId, delay);
    },
    async setRecording(collectionId, on) {
      if (!on) return stopRecording(collectionId, null);
      if (serverOf(get(), collectionId).status === "running") await applyRecording(collectionId);
    },
    async setTarget(collectionId, text) {
      const typed = text.trim();
      const target = !typed || typed === detectedService(collectionId) ? null : typed;
      patch(collectionId, { target, recordError: null });
      if (serverOf(get(), collectionId).recording) await applyRecording(collectionId);
    },
    setOverride(collectionId, on) {
      patch(collectionId, { override: on ? collectionBaseVariable(collectionId) : null });
    },
    clearLog(collectionId) {
      pacers.get(collectionId)?.pacer.drop();
      patch(collectionId, { entries: [], dropped: 0 });
    },
    receive(collectionId, run, batch) {
      const server = serverOf(get(), collectionId);
      if (server.run !== run) return;
      pacerOf(collectionId, run).push(batch);
      let recorded = false;
      for (const entry of batch) {
        for (const row of entry.created ?? []) useWorkspace.getState().upsertItem(row);
        if (entry.saved) recorded = true;
        if (entry.saved && entry.requestId && typeof entry.examples === "number") setExampleCount(entry.requestId, entry.examples);
      }
      if (recorded) void refreshRoutes(collectionId);
    },
    async reapplyRecordings() {
      const recording = Object.entries(get().servers).filter(([, server]) => server.status === "running" && server.recording);
      await Promise.all(recording.map(([collectionId]) => applyRecording(collectionId)));
    },
    async restoreRunning() {
      const running = await coreApi().mockRunning().catch(() => ({}) as Record<string, number>);
      for (const [collectionId, port] of Object.entries(running)) {
        patch(collectionId, { status: "running", port, run: nextRun() });
        await coreApi().mockRecord(collectionId, null).catch(() => {});
        void refreshRoutes(collectionId);
      }
    },
  };
});

export const addressOf = (server: Pick<MockServerState, "port">) => (server.port === null ? null : serverAddress(server.port));
