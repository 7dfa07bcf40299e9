// When a schedule is due: a collection run every N minutes from the start of the
// previous one, a load test N minutes after the previous one ended.
import type { Schedule, ScheduledRun } from "./schedule";

const minute = 60_000;

function lastRunTime(schedule: Schedule, runs: ScheduledRun[]): number {
  if (schedule.kind === "run") return runs[0]?.startedAt ?? 0;
  const load = runs.find((run) => run.summary?.kind === "load");
  return Number(load?.summary?.finishedAt) || 0;
}

// The due time in Unix ms (0: at once), or null for a schedule that is off.
export function dueAt(schedule: Schedule, runs: ScheduledRun[], lastAttempt = 0): number | null {
  if (!schedule.enabled) return null;
  const base = Math.max(lastRunTime(schedule, runs), lastAttempt);
  return base > 0 ? base + schedule.every * minute : 0;
}

export const isDue = (schedule: Schedule, runs: ScheduledRun[], lastAttempt: number, now: number) => {
  const at = dueAt(schedule, runs, lastAttempt);
  return at !== null && at <= now;
};
