// A schedule as the page keeps it, read from and written to the core's rows.
import type { RunRow, ScheduleRow } from "../../core/contract";
import { localeNumber, translate } from "../../i18n";

export type ScheduleKind = "run" | "load";

export interface ScheduleSettings {
  kind: ScheduleKind;
  every: number;
  environmentId: string | null;
  skipped: Record<string, true>;
  delayMs: number;
  stopOnFailure: boolean;
  notify: boolean;
  enabled: boolean;
}

export interface Schedule extends ScheduleSettings {
  id: string;
  collectionId: string;
  folderId: string | null;
  createdAt: number;
}

export interface ScheduledRun {
  id: string;
  scheduleId: string;
  startedAt: number;
  summary: Record<string, unknown> | null;
}

export const offeredIntervals = [1, 5, 10, 15, 30, 60, 120, 180, 360, 720, 1440];

export const defaultSettings = (environmentId: string | null): Omit<ScheduleSettings, "kind"> => ({
  every: 60,
  environmentId,
  skipped: {},
  delayMs: 0,
  stopOnFailure: false,
  notify: true,
  enabled: false,
});

const isObject = (value: unknown): value is Record<string, unknown> => value !== null && typeof value === "object" && !Array.isArray(value);

export function readSchedule(row: ScheduleRow): Schedule {
  const data = isObject(row.data) ? row.data : {};
  const every = typeof data.every === "number" && data.every >= 1 ? Math.floor(data.every) : 60;
  const delayMs = typeof data.delayMs === "number" && data.delayMs >= 0 ? Math.floor(data.delayMs) : 0;
  return {
    id: row.id,
    collectionId: String(row.collectionId),
    folderId: typeof row.folderId === "string" ? row.folderId : null,
    createdAt: Number(row.createdAt),
    kind: data.kind === "load" ? "load" : "run",
    every,
    environmentId: typeof data.environmentId === "string" ? data.environmentId : null,
    skipped: isObject(data.skipped) ? (data.skipped as Record<string, true>) : {},
    delayMs,
    stopOnFailure: data.stopOnFailure === true,
    notify: data.notify !== false,
    enabled: data.enabled === true,
  };
}

export function scheduleRow(schedule: Schedule): ScheduleRow {
  const { id, collectionId, folderId, createdAt, kind, every, environmentId, skipped, delayMs, stopOnFailure, notify, enabled } = schedule;
  return { id, collectionId, folderId, createdAt, data: { kind, every, environmentId, skipped, delayMs, stopOnFailure, notify, enabled } };
}

export function readRun(row: RunRow): ScheduledRun {
  return { id: String(row.id), scheduleId: String(row.scheduleId), startedAt: Number(row.startedAt), summary: isObject(row.summary) ? row.summary : null };
}

export function intervalText(every: number): string {
  if (every === 1) return translate("Every minute");
  if (every === 60) return translate("Every hour");
  if (every === 1440) return translate("Every day");
  if (every % 1440 === 0) return translate("Every {count} day|Every {count} days", { count: localeNumber(every / 1440) });
  if (every % 60 === 0) return translate("Every {count} hour|Every {count} hours", { count: localeNumber(every / 60) });
  return translate("Every {count} minute|Every {count} minutes", { count: localeNumber(every) });
}

export const intervalsFor = (every: number) => [...new Set([...offeredIntervals, every])].sort((a, b) => a - b);

// A collection or folder has at most one schedule of each kind.
export const sameTarget = (schedule: Schedule, collectionId: string, folderId: string | null, kind: ScheduleKind) =>
  schedule.kind === kind && (folderId ? schedule.folderId === folderId : schedule.collectionId === collectionId && !schedule.folderId);
