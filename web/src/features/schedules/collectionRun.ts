// A scheduled collection run: the schedule's selection in its environment, one
// iteration, kept as a scheduled run with its steps, and a notice on a change.
import { coreApi } from "../../core/current";
import { errorText } from "../../core/errors";
import { translate } from "../../i18n";
import { startRun, summarizeRun, useRunner, type RunStep, type RunSummary } from "../../runs";
import { useUi } from "../../stores/ui";
import { useWorkspace } from "../../stores/workspace";
import { runNotice, showNotice } from "./notices";
import type { Schedule } from "./schedule";
import { useSchedules } from "./store";

const keptConsoleLines = 200;

export const runKey = (id: string) => `schedule:${id}`;

export function compactStep(step: RunStep): RunStep {
  const { visualization: _visualization, ...scripts } = step.scripts;
  const compact: RunStep = { ...step, scripts: { ...scripts, console: scripts.console.slice(0, keptConsoleLines), running: false } };
  if (step.meta) {
    const { headers: _headers, log: _log, jar: _jar, ...meta } = step.meta;
    compact.meta = meta as RunStep["meta"];
  }
  if (step.error) {
    const { log: _log, ...error } = step.error;
    compact.error = error as RunStep["error"];
  }
  return compact;
}

export function scheduleName(schedule: Schedule): string {
  const { collections, items } = useWorkspace.getState();
  const collection = collections[schedule.collectionId]?.name ?? "";
  const folder = schedule.folderId ? items[schedule.folderId]?.name : undefined;
  return folder ? `${collection} › ${folder}` : collection;
}

const decisive = (summary: Record<string, unknown> | null) => summary?.outcome === "failed" || summary?.outcome === "passed";

async function keepRun(schedule: Schedule, summary: RunSummary, steps: RunStep[]): Promise<void> {
  const state = useSchedules.getState();
  if (!state.schedules[schedule.id]) return;
  const previous = (state.runs[schedule.id] ?? []).find((run) => run.summary?.kind !== "load" && decisive(run.summary))?.summary as RunSummary | undefined;
  const run = { id: crypto.randomUUID(), scheduleId: schedule.id, startedAt: summary.startedAt, summary: summary as unknown as Record<string, unknown> };
  state.addRun(run);
  try {
    await coreApi().runSave({ ...run, steps: steps.map(compactStep) });
  } catch (error) {
    useUi.getState().toast(translate("Cannot keep the run: {error}", { error: errorText(error) }), "error");
  }
  if (!schedule.notify) return;
  const notice = runNotice(scheduleName(schedule), summary, previous ?? null);
  if (notice) await showNotice(schedule.id, notice);
}

export async function runScheduledCollection(schedule: Schedule): Promise<void> {
  const { environments } = useWorkspace.getState();
  const environmentId = environments.some((entry) => entry.id === schedule.environmentId) ? schedule.environmentId : null;
  const key = runKey(schedule.id);
  const config = { skipped: schedule.skipped, iterations: 1, delayMs: schedule.delayMs, stopOnFailure: schedule.stopOnFailure, data: null };
  const record = await startRun(key, { collectionId: schedule.collectionId, itemId: schedule.folderId }, config, { environmentId });
  if (!record) {
    useSchedules.getState().set({ attempts: { ...useSchedules.getState().attempts, [schedule.id]: Date.now() } });
    return;
  }
  try {
    await keepRun(schedule, summarizeRun(record), record.steps);
  } finally {
    useRunner.getState().forget(key);
  }
}
