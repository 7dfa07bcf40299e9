// The browser preview's schedules and their kept runs, in memory, pruned like the core's.
import type { ScheduleRow } from "../../core/contract";
import { previewSlot, type PreviewData } from "../../preview/data";
import type { PreviewModule } from "../../preview/transport";

interface KeptRun {
  id: string;
  scheduleId: string;
  startedAt: number;
  summary: unknown;
  steps: unknown;
}

const kept = (data: PreviewData) => previewSlot(data, "schedules", () => ({ schedules: [] as ScheduleRow[], runs: [] as KeptRun[] }));

const newestFirst = (a: KeptRun, b: KeptRun) => b.startedAt - a.startedAt || (a.id < b.id ? 1 : -1);

export const preview: PreviewModule = (ctx) => ({
  schedules_list: () => [...kept(ctx.data).schedules].sort((a, b) => Number(a.createdAt) - Number(b.createdAt)),
  schedule_save: ({ schedule }) => {
    const store = kept(ctx.data);
    const row = schedule as ScheduleRow;
    const at = store.schedules.findIndex((entry) => entry.id === row.id);
    if (at < 0) store.schedules.push(row);
    else store.schedules[at] = { ...row, createdAt: store.schedules[at].createdAt };
    return row;
  },
  schedule_delete: ({ id }) => {
    const store = kept(ctx.data);
    store.schedules = store.schedules.filter((entry) => entry.id !== id);
    store.runs = store.runs.filter((run) => run.scheduleId !== id);
    return null;
  },
  run_save: ({ run }) => {
    const store = kept(ctx.data);
    const given = run as unknown as KeptRun;
    store.runs.push(given);
    const ofSchedule = store.runs.filter((entry) => entry.scheduleId === given.scheduleId).sort(newestFirst);
    const pruned = new Set(ofSchedule.slice(100).map((entry) => entry.id));
    store.runs = store.runs.filter((entry) => !pruned.has(entry.id));
    return null;
  },
  runs_list: ({ scheduleId, limit }) => {
    const most = Math.min(100, Math.max(1, Number(limit ?? 100)));
    const counts = new Map<string, number>();
    return kept(ctx.data)
      .runs.filter((run) => scheduleId === null || run.scheduleId === scheduleId)
      .sort(newestFirst)
      .filter((run) => {
        const seen = (counts.get(run.scheduleId) ?? 0) + 1;
        counts.set(run.scheduleId, seen);
        return seen <= most;
      })
      .map(({ id, scheduleId: owner, startedAt, summary }) => ({ id, scheduleId: owner, startedAt, summary }));
  },
  run_steps: ({ id }) => {
    const run = kept(ctx.data).runs.find((entry) => entry.id === id);
    if (!run) throw `Not found: run ${id}`;
    return run.steps as unknown[];
  },
  runs_clear: ({ scheduleId }) => {
    const store = kept(ctx.data);
    store.runs = store.runs.filter((run) => run.scheduleId !== scheduleId);
    return null;
  },
});
