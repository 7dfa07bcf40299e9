// When a schedule is due: a collection run every N minutes from the start of the
// previous one, a load test N minutes after the previous one ended. A time more
// than a minute after `now` was taken before the clock was set back: it is passed
// over, so the schedule runs once at once instead of waiting for the clock to
// catch up. Within that minute it is a run that began after `now` was read.
import type { Schedule, ScheduledRun } from "./schedule";

const minute = 60_000;

const pastOnly = (time: number, now: number) => (time > 0 && time <= now + minute ? time : 0);

function lastRunTime(schedule: Schedule, runs: ScheduledRun[], now: number): number {
  const times = schedule.kind === "run"
    ? runs.map((run) => run.startedAt)
    : runs.filter((run) => run.summary?.kind === "load").map((run) => Number(run.summary?.finishedAt) || 0);
  return Math.max(0, ...times.map((time) => pastOnly(time, now)));
}

// The due time in Unix ms (0: at once), or null for a schedule that is off.
export function dueAt(schedule: Schedule, runs: ScheduledRun[], lastAttempt = 0, now = Date.now()): number | null {
  if (!schedule.enabled) return null;
  const base = Math.max(lastRunTime(schedule, runs, now), pastOnly(lastAttempt, now));
  return base > 0 ? base + schedule.every * minute : 0;
}

export const isDue = (schedule: Schedule, runs: ScheduledRun[], lastAttempt: number, now: number) => {
  const at = dueAt(schedule, runs, lastAttempt, now);
  return at !== null && at <= now;
};
