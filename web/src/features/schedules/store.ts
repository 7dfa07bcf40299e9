// `useSchedules`: the schedules, their kept runs, the queue and the one run going.
// Besides: attempt times, save revisions and the last saved forms.
import { defineStore } from "../../stores/store";
import type { Schedule, ScheduledRun } from "./schedule";

export const keptRuns = 100;

export type Permission = "allowed" | "denied" | "unavailable";

interface SchedulesState {
  loaded: boolean;
  schedules: Record<string, Schedule>;
  runs: Record<string, ScheduledRun[]>;
  running: string | null;
  queue: string[];
  permission: Permission | null;
  // Set when a run schedule had nothing to run: it waits a full interval.
  attempts: Record<string, number>;
  revisions: Record<string, number>;
  // The last form the core confirmed, and the chain that orders saves.
  saved: Record<string, Schedule>;
  saving: Promise<unknown>;
  set(change: Partial<Omit<SchedulesState, "set" | "put" | "drop" | "addRun">>): void;
  put(schedule: Schedule): void;
  drop(id: string): void;
  addRun(run: ScheduledRun): void;
}

const without = <T>(map: Record<string, T>, key: string) => {
  const rest = { ...map };
  delete rest[key];
  return rest;
};

export const useSchedules = defineStore<SchedulesState>((set, get) => ({
  loaded: false,
  schedules: {},
  runs: {},
  running: null,
  queue: [],
  permission: null,
  attempts: {},
  revisions: {},
  saved: {},
  saving: Promise.resolve(),
  set: (change) => set(change),
  put: (schedule) => set({ schedules: { ...get().schedules, [schedule.id]: schedule } }),
  drop: (id) =>
    set({
      schedules: without(get().schedules, id),
      runs: without(get().runs, id),
      attempts: without(get().attempts, id),
      queue: get().queue.filter((queued) => queued !== id),
    }),
  addRun: (run) => set({ runs: { ...get().runs, [run.scheduleId]: [run, ...(get().runs[run.scheduleId] ?? [])].slice(0, keptRuns) } }),
}));
