// The run engine: one run per key, its requests one after another for every
// iteration, following setNextRequest, with delays, stops and a bound on loops.
import { coreApi } from "../core/current";
import { cancelScripts, type SandboxWorker } from "../scripts";
import { useWorkspace } from "../stores/workspace";
import { rowOf } from "./dataFile";
import { listRunItems } from "./items";
import { runStep } from "./step";
import { StepLog } from "./stepLog";
import { useRunner } from "./store";
import { clampIterations, defaultRunConfig, type RunConfig, type RunItem, type RunRecord, type StopReason } from "./types";

// A backward setNextRequest loop ends after this many steps in one iteration.
export const stepsPerIterationLimit = (total: number) => Math.max(1000, total * 100);

interface RunHandle {
  cancelled: boolean;
  execId: string | null;
  wake: (() => void) | null;
  scriptKey: string;
}

const handles = new Map<string, RunHandle>();

export interface RunTarget {
  collectionId: string;
  // A folder or a request; null for the whole collection.
  itemId: string | null;
}

export interface StartOptions {
  environmentId: string | null;
  // Runs the scripts in the given worker instead of the sandbox's module worker.
  startWorker?: () => SandboxWorker;
}

export const isRunning = (key: string) => handles.has(key);

export function cancelRun(key: string): void {
  const handle = handles.get(key);
  if (!handle) return;
  handle.cancelled = true;
  cancelScripts(handle.scriptKey);
  if (handle.execId) void coreApi().cancelRequest(handle.execId).catch(() => {});
  handle.wake?.();
}

function wait(handle: RunHandle, ms: number): Promise<void> {
  return new Promise((resolve) => {
    const timer = setTimeout(done, ms);
    function done() {
      clearTimeout(timer);
      handle.wake = null;
      resolve();
    }
    handle.wake = done;
  });
}

interface Loop {
  key: string;
  handle: RunHandle;
  log: StepLog;
  items: RunItem[];
  config: RunConfig;
  iterations: number;
  options: StartOptions;
}

async function runIteration(loop: Loop, iteration: number): Promise<StopReason | null> {
  const { handle, items, config } = loop;
  const limit = stepsPerIterationLimit(items.length);
  const last = iteration === loop.iterations - 1;
  let steps = 0;
  for (let position = 0; position < items.length; ) {
    if (handle.cancelled) return { kind: "stopped" };
    if (steps++ === limit) return { kind: "stepLimit", limit };
    const outcome = await runStep({
      log: loop.log,
      item: items[position],
      iteration,
      iterationCount: loop.iterations,
      row: rowOf(config.data, iteration),
      environmentId: loop.options.environmentId,
      setExecId: (execId) => (handle.execId = execId),
      scriptKey: handle.scriptKey,
      cancelled: () => handle.cancelled,
      startWorker: loop.options.startWorker,
    });
    if (handle.cancelled) return { kind: "stopped" };
    if (outcome.failed && config.stopOnFailure) return { kind: "failure" };
    if (outcome.next === null) return { kind: "setNextRequest" };
    if (outcome.next !== undefined) {
      const name = outcome.next;
      position = items.findIndex((item) => item.id === name || item.name === name);
      if (position < 0) return { kind: "notFound", name };
    } else position += 1;
    const lastStep = last && position >= items.length;
    if (!lastStep && config.delayMs > 0) {
      await wait(handle, config.delayMs);
      if (handle.cancelled) return { kind: "stopped" };
    }
  }
  return null;
}

async function runLoop(loop: Loop): Promise<StopReason | null> {
  for (let iteration = 0; iteration < loop.iterations; iteration++) {
    const reason = await runIteration(loop, iteration);
    if (reason) return reason;
  }
  return null;
}

const environmentName = (id: string | null) => useWorkspace.getState().environments.find((entry) => entry.id === id)?.name ?? null;

// The finished record, or null when the key is running or nothing is left to send.
export async function startRun(key: string, target: RunTarget, config: RunConfig = defaultRunConfig(), options: StartOptions): Promise<RunRecord | null> {
  if (handles.has(key)) return null;
  const items = listRunItems(target.collectionId, target.itemId).filter((item) => !config.skipped[item.id]);
  if (items.length === 0) return null;
  const handle: RunHandle = { cancelled: false, execId: null, wake: null, scriptKey: `run:${key}:${crypto.randomUUID()}` };
  handles.set(key, handle);
  const iterations = clampIterations(config.iterations);
  const record: RunRecord = { status: "running", startedAt: Date.now(), finishedAt: null, iterations, total: items.length, steps: [], reason: null, environment: environmentName(options.environmentId) };
  const log = new StepLog(record, (current) => useRunner.getState().setRun(key, current));
  let reason: StopReason | null = null;
  try {
    reason = await runLoop({ key, handle, log, items, config: { ...config, delayMs: Math.max(0, Number(config.delayMs) || 0) }, iterations, options });
  } finally {
    handles.delete(key);
    log.flush();
    useRunner.getState().finish(key, reason);
  }
  return useRunner.getState().runs[key] ?? { ...log.current(), status: "done", finishedAt: Date.now(), reason };
}
