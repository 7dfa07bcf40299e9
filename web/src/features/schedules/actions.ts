// Loading, saving, stopping and deleting schedules; saves reach the core one
// after another, and a late failure of an older save leaves a newer change alone.
import { coreApi } from "../../core/current";
import { errorText } from "../../core/errors";
import { translate } from "../../i18n";
import { cancelRun, useRunner } from "../../runs";
import { useUi } from "../../stores/ui";
import { useWorkspace } from "../../stores/workspace";
import { runKey } from "./collectionRun";
import { askPermission } from "./notices";
import { queueSchedule, startTicking } from "./queue";
import { defaultSettings, readRun, readSchedule, sameTarget, scheduleRow, type Schedule, type ScheduledRun, type ScheduleKind } from "./schedule";
import { keptRuns, useSchedules } from "./store";

const store = () => useSchedules.getState();

export async function loadSchedules(): Promise<() => void> {
  try {
    const [rows, runs] = await Promise.all([coreApi().schedulesList(), coreApi().runsList(null, keptRuns)]);
    const grouped: Record<string, ScheduledRun[]> = {};
    for (const run of runs.map(readRun)) (grouped[run.scheduleId] ??= []).push(run);
    store().set({ schedules: Object.fromEntries(rows.map(readSchedule).map((schedule) => [schedule.id, schedule])), runs: grouped, loaded: true });
  } catch (error) {
    store().set({ loaded: true });
    useUi.getState().toast(translate("Cannot load the scheduled runs: {error}", { error: errorText(error) }), "error");
  }
  return startTicking(Date.now());
}

export function findSchedule(collectionId: string, folderId: string | null, kind: ScheduleKind = "run"): Schedule | undefined {
  return Object.values(store().schedules).find((schedule) => sameTarget(schedule, collectionId, folderId, kind));
}

// The selection, delay and stop-on-failure that the target's runner tab handed over.
function handedOver(collectionId: string, folderId: string | null): Partial<Schedule> {
  const handover = useRunner.getState().handover;
  return handover && handover.collectionId === collectionId && handover.folderId === folderId ? { ...handover.settings } : {};
}

// Once the schedule tab has made its draft, what was handed over is spent.
export function spendHandover(collectionId: string, folderId: string | null): void {
  const handover = useRunner.getState().handover;
  if (handover && handover.collectionId === collectionId && handover.folderId === folderId) useRunner.getState().handOver(null);
}

export function newSchedule(collectionId: string, folderId: string | null, kind: ScheduleKind): Schedule {
  const draft = kind === "run" ? handedOver(collectionId, folderId) : {};
  return { id: crypto.randomUUID(), collectionId, folderId, createdAt: Date.now(), kind, ...defaultSettings(useWorkspace.getState().activeEnvId), ...draft };
}

export async function saveSchedule(collectionId: string, folderId: string | null, patch: Partial<Schedule>, kind: ScheduleKind = "run"): Promise<Schedule | null> {
  const existing = findSchedule(collectionId, folderId, kind);
  const next: Schedule = { ...(existing ?? newSchedule(collectionId, folderId, kind)), ...patch, kind };
  const revision = (store().revisions[next.id] ?? 0) + 1;
  store().set({ revisions: { ...store().revisions, [next.id]: revision } });
  store().put(next);
  if (existing?.kind === "load" && existing.enabled && !next.enabled) store().set({ queue: store().queue.filter((id) => id !== next.id) });
  // Saves never overlap: each waits for the one before.
  const answer = store().saving.then(() => coreApi().scheduleSave(scheduleRow(next)));
  store().set({ saving: answer.catch(() => {}) });
  try {
    const row = await answer;
    const stored = { ...next, collectionId: String(row.collectionId) };
    store().set({ saved: { ...store().saved, [next.id]: stored } });
    if (store().revisions[next.id] === revision && store().schedules[next.id]) store().put(stored);
    const becameOn = next.enabled && !existing?.enabled;
    if (next.enabled && next.notify && !(existing?.enabled && existing.notify)) void askPermission();
    if (becameOn) queueSchedule(next.id);
    return stored;
  } catch (error) {
    if (store().revisions[next.id] === revision && store().schedules[next.id]) {
      const last = store().saved[next.id];
      if (last) store().put(last);
      else store().drop(next.id);
    }
    useUi.getState().toast(translate("Cannot save the schedule: {error}", { error: errorText(error) }), "error");
    return null;
  }
}

export function stopSchedule(id: string): void {
  store().set({ queue: store().queue.filter((queued) => queued !== id) });
  if (store().running === id) cancelRun(runKey(id));
}

export async function deleteSchedule(id: string, name: string): Promise<void> {
  const choice = await useUi.getState().confirmWith({
    title: translate("Delete the schedule of “{name}”?", { name }),
    message: translate("Its runs so far are deleted too. This cannot be undone."),
    buttons: [
      { label: translate("Cancel"), value: "cancel" },
      { label: translate("Delete"), value: "delete", kind: "danger" },
    ],
  });
  if (choice !== "delete") return;
  try {
    await coreApi().scheduleDelete(id);
    stopSchedule(id);
    store().drop(id);
  } catch (error) {
    useUi.getState().toast(translate("Cannot delete: {error}", { error: errorText(error) }), "error");
  }
}

export async function clearScheduleRuns(id: string): Promise<void> {
  const choice = await useUi.getState().confirmWith({
    title: translate("Clear the runs?"),
    message: translate("The schedule stays, its runs so far are deleted. This cannot be undone."),
    buttons: [
      { label: translate("Cancel"), value: "cancel" },
      { label: translate("Clear"), value: "clear", kind: "danger" },
    ],
  });
  if (choice !== "clear") return;
  try {
    await coreApi().runsClear(id);
    store().set({ runs: { ...store().runs, [id]: [] } });
  } catch (error) {
    useUi.getState().toast(translate("Cannot delete: {error}", { error: errorText(error) }), "error");
  }
}

export async function scheduleRunSteps(runId: string): Promise<unknown[]> {
  const steps = await coreApi().runSteps(runId);
  return Array.isArray(steps) ? steps : [];
}

// After the tree changed: a folder schedule follows its folder to another collection,
// and schedules whose collection or folder is gone are stopped and forgotten (the core deleted them).
export function followWorkspace(): void {
  const { collections, items } = useWorkspace.getState();
  for (const schedule of Object.values(store().schedules)) {
    const folder = schedule.folderId === null ? undefined : items[schedule.folderId];
    if (folder && folder.collectionId !== schedule.collectionId) store().put({ ...schedule, collectionId: folder.collectionId });
    const gone = schedule.folderId === null ? !collections[schedule.collectionId] : !folder;
    if (!gone) continue;
    stopSchedule(schedule.id);
    store().drop(schedule.id);
  }
}
