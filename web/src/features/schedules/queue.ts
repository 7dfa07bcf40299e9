// The one queue of scheduled runs: due schedules join it on a tick, and they run
// one at a time. Each kind of schedule has its runner here; load tests join later.
import { errorText } from "../../core/errors";
import { translate } from "../../i18n";
import { useUi } from "../../stores/ui";
import { runScheduledCollection } from "./collectionRun";
import { isDue } from "./due";
import type { Schedule, ScheduleKind } from "./schedule";
import { useSchedules } from "./store";

export const tickMs = 15_000;
export const quietAfterStartMs = 20_000;

const runners: Partial<Record<ScheduleKind, (schedule: Schedule) => Promise<void>>> = {
  run: runScheduledCollection,
};

export const canRun = (schedule: Schedule) => runners[schedule.kind] !== undefined;

export function queueSchedule(id: string): void {
  const state = useSchedules.getState();
  if (state.queue.includes(id) || state.running === id) return;
  state.set({ queue: [...state.queue, id] });
  void runNext();
}

export async function runNext(): Promise<void> {
  const state = useSchedules.getState();
  if (state.running !== null || state.queue.length === 0) return;
  const [id, ...rest] = state.queue;
  state.set({ running: id, queue: rest });
  try {
    const schedule = useSchedules.getState().schedules[id];
    const run = schedule && runners[schedule.kind];
    if (run) await run(schedule);
  } catch (error) {
    useUi.getState().toast(translate("The scheduled run failed: {error}", { error: errorText(error) }), "error");
  } finally {
    useSchedules.getState().set({ running: null });
    void runNext();
  }
}

// Every due schedule that is neither running nor queued joins, oldest first.
export function tick(now = Date.now()): void {
  const { schedules, runs, attempts, queue, running } = useSchedules.getState();
  const due = Object.values(schedules)
    .filter((schedule) => canRun(schedule) && schedule.id !== running && !queue.includes(schedule.id))
    .filter((schedule) => isDue(schedule, runs[schedule.id] ?? [], attempts[schedule.id] ?? 0, now))
    .sort((a, b) => a.createdAt - b.createdAt || (a.id < b.id ? -1 : 1));
  if (due.length > 0) useSchedules.getState().set({ queue: [...queue, ...due.map((schedule) => schedule.id)] });
  void runNext();
}

// Ticks for as long as the page lives, quiet for a while after the schedules are in.
export function startTicking(loadedAt: number): () => void {
  const timer = setInterval(() => {
    if (Date.now() - loadedAt >= quietAfterStartMs) tick();
  }, tickMs);
  return () => clearInterval(timer);
}
