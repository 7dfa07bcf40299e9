// The line under a schedule's head: whether and when it runs next.
import { clockTime, dateLocale, translate } from "../../i18n";
import { dueAt } from "./due";
import { intervalText, type Schedule, type ScheduledRun } from "./schedule";

function nextRunText(at: number, now: number): string {
  if (at <= now) return translate("next run in a moment");
  const sameDay = new Date(at).toDateString() === new Date(now).toDateString();
  const time = sameDay ? clockTime(at) : `${new Date(at).toLocaleDateString(dateLocale(), { day: "numeric", month: "short" })} ${clockTime(at)}`;
  return translate("next run at {time}", { time });
}

export interface Situation {
  running: boolean;
  queued: boolean;
  otherRunning: boolean;
}

export function stateText(schedule: Schedule, runs: ScheduledRun[], lastAttempt: number, situation: Situation, now = Date.now()): string {
  const every = intervalText(schedule.every);
  if (!schedule.enabled) return translate("Turned on, it runs at once, then {every}.", { every: every.toLowerCase() });
  let state: string;
  if (situation.running) state = translate("running now");
  else if (situation.queued && situation.otherRunning) state = translate("waits for another scheduled run");
  else state = nextRunText(dueAt(schedule, runs, lastAttempt, now) ?? now, now);
  return `${every} · ${state}`;
}
