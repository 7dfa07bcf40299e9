// The clock on a tree row whose collection or folder runs on a schedule: its interval,
// whether it runs now or its last run failed; a click opens the schedule.
import "./schedules.css";
import type { MouseEvent } from "react";
import { t } from "../../i18n";
import { openTargetTab } from "../../stores/tabs";
import { intervalText, sameTarget, type ScheduledRun } from "./schedule";
import { useSchedules } from "./store";

const lastDecisiveFailed = (runs: ScheduledRun[]) => runs.find((run) => run.summary?.outcome === "failed" || run.summary?.outcome === "passed")?.summary?.outcome === "failed";

function markTitle(every: number, running: boolean, failed: boolean): string {
  const interval = intervalText(every);
  if (running) return `${interval} · ${t("running now")}`;
  return failed ? `${interval} · ${t("the last run failed")}` : interval;
}

export function ScheduleMark({ collectionId, folderId }: { collectionId: string; folderId: string | null }) {
  const mark = useSchedules((state) => {
    const schedule = Object.values(state.schedules).find((entry) => entry.enabled && sameTarget(entry, collectionId, folderId, "run"));
    if (!schedule) return null;
    return { every: schedule.every, running: state.running === schedule.id, failed: lastDecisiveFailed(state.runs[schedule.id] ?? []) };
  });
  if (!mark) return null;
  const title = markTitle(mark.every, mark.running, mark.failed);
  const open = (event: MouseEvent) => {
    event.stopPropagation();
    void openTargetTab("schedule", collectionId, folderId);
  };
  const state = mark.running ? " running" : mark.failed ? " failed" : "";
  return (
    <button type="button" className={`schedule-mark${state}`} data-testid="schedule-mark" title={title} aria-label={title} onClick={open} onDoubleClick={(event) => event.stopPropagation()}>
      ◷
    </button>
  );
}
