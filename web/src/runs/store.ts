// `useRunner`: each run key's settings and its last record, and the settings a runner
// tab hands to a new schedule of its target. Nothing of it is stored.
import { defineStore } from "../stores/store";
import { defaultRunConfig, type RunConfig, type RunRecord, type StopReason } from "./types";

// What a runner tab's "Run on a schedule…" gives the new schedule's draft.
export interface ScheduleHandover {
  collectionId: string;
  folderId: string | null;
  settings: Pick<RunConfig, "skipped" | "delayMs" | "stopOnFailure">;
}

interface RunnerState {
  configs: Record<string, RunConfig>;
  runs: Record<string, RunRecord>;
  handover: ScheduleHandover | null;
  handOver(handover: ScheduleHandover | null): void;
  setConfig(key: string, patch: Partial<RunConfig>): void;
  setRun(key: string, record: RunRecord): void;
  finish(key: string, reason: StopReason | null): void;
  forget(key: string): void;
}

const without = <T>(map: Record<string, T>, key: string) => {
  const rest = { ...map };
  delete rest[key];
  return rest;
};

export const useRunner = defineStore<RunnerState>((set, get) => ({
  configs: {},
  runs: {},
  handover: null,
  handOver: (handover) => set({ handover }),
  setConfig: (key, patch) => set({ configs: { ...get().configs, [key]: { ...(get().configs[key] ?? defaultRunConfig()), ...patch } } }),
  setRun: (key, record) => set({ runs: { ...get().runs, [key]: record } }),
  finish(key, reason) {
    const record = get().runs[key];
    if (record) set({ runs: { ...get().runs, [key]: { ...record, status: "done", finishedAt: Date.now(), reason } } });
  },
  forget: (key) => set({ configs: without(get().configs, key), runs: without(get().runs, key) }),
}));
