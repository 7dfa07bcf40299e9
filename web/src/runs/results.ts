// The results file of a finished run: its name, its document, and the save.
import { coreApi } from "../core/current";
import { errorText } from "../core/errors";
import { translate } from "../i18n";
import { useUi } from "../stores/ui";
import { useWorkspace } from "../stores/workspace";
import type { RunRecord, RunStep, StopReason } from "./types";

export interface ResultsTarget {
  name: string;
  collection: string | null;
  folder: string | null;
}

// The target of a run of a collection or folder, named as its tab is.
export function resultsTargetOf(name: string, collectionId: string, folderId: string | null): ResultsTarget {
  const { collections, items } = useWorkspace.getState();
  return { name, collection: collections[collectionId]?.name ?? null, folder: folderId ? (items[folderId]?.name ?? null) : null };
}

const two = (value: number) => String(value).padStart(2, "0");

export function resultsFileName(name: string, startedAt: number): string {
  const base = name.replace(/[/\\:*?"<>|]+/g, "-").trim() || "Run";
  const at = new Date(startedAt);
  const day = `${at.getFullYear()}-${two(at.getMonth() + 1)}-${two(at.getDate())}`;
  return `${base} ${day} ${two(at.getHours())}-${two(at.getMinutes())}.json`;
}

function stoppedText(reason: StopReason | null): string | null {
  if (!reason) return null;
  if (reason.kind === "notFound") return `setNextRequest: ${reason.name} not found`;
  return reason.kind;
}

const hasScriptError = (step: RunStep) => step.scripts.errors.length > 0;

function stepResult(step: RunStep) {
  const meta = step.meta;
  return {
    iteration: step.iteration + 1,
    name: step.name,
    location: step.location,
    method: step.method,
    url: step.url,
    ...(step.state === "skipped" ? { skipped: true } : {}),
    status: meta ? meta.status : null,
    statusText: meta ? meta.statusText : null,
    timeMs: meta ? Math.round(meta.timings.total) : null,
    sizeBytes: meta ? meta.bodySize : null,
    error: step.error ? `${step.error.kind}: ${step.error.message}` : null,
    tests: step.scripts.tests.map((test) => ({ name: test.name, status: test.status, ...(test.error !== undefined ? { error: test.error } : {}) })),
    scriptErrors: step.scripts.errors.map((error) => `${error.source}: ${error.message}`),
  };
}

export function resultsDocument(record: RunRecord, target: ResultsTarget) {
  const tests = { passed: 0, failed: 0, skipped: 0 };
  for (const step of record.steps) for (const test of step.scripts.tests) tests[test.status] += 1;
  return {
    larkspireRun: 1,
    name: target.name,
    collection: target.collection ?? target.name,
    folder: target.folder,
    environment: record.environment,
    startedAt: new Date(record.startedAt).toISOString(),
    finishedAt: record.finishedAt === null ? null : new Date(record.finishedAt).toISOString(),
    durationMs: record.finishedAt === null ? null : record.finishedAt - record.startedAt,
    iterations: record.iterations,
    stopped: stoppedText(record.reason),
    summary: {
      requests: record.steps.length,
      failedRequests: record.steps.filter((step) => step.state === "error" || hasScriptError(step)).length,
      skippedRequests: record.steps.filter((step) => step.state === "skipped").length,
      tests,
    },
    results: record.steps.map(stepResult),
  };
}

export async function saveRunResults(record: RunRecord, target: ResultsTarget): Promise<void> {
  if (record.status !== "done") return;
  const ui = useUi.getState();
  try {
    const path = await coreApi().pickSavePath({
      title: translate("Save the results"),
      defaultPath: resultsFileName(target.name, record.startedAt),
      filters: [{ name: "JSON", extensions: ["json"] }],
    });
    if (!path) return;
    await coreApi().saveTextFile(path, JSON.stringify(resultsDocument(record, target), null, 2));
    ui.toast(translate("Results saved"), "success");
  } catch (error) {
    ui.toast(translate("Cannot save: {error}", { error: errorText(error) }), "error");
  }
}
