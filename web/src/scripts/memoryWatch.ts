// The memory bound of script runs: while runs are open, the web process's memory
// is read every quarter second, and a run whose process grew by more than the
// bound since the run began is stopped, as the time limit stops one. Runs that
// follow each other share the readings: a run takes the last one as its start
// when it is fresh, so short runs do not each read the memory.
import { coreApi } from "../core/current";
import { limits } from "./limits";

const period = 250;
// Taken at load: a run in the same thread replaces the globals while its scripts run.
const timers = { set: globalThis.setTimeout.bind(globalThis), clear: globalThis.clearTimeout.bind(globalThis) };

interface Watched {
  stop: () => void;
  startedWith: number | null;
}

const watched = new Set<Watched>();
let timer: ReturnType<typeof setTimeout> | null = null;
let reading = false;
let last: { bytes: number; at: number } | null = null;
// Where the memory cannot be read (the browser preview, a test's core) nothing is watched.
let readable = true;

async function readMemory(): Promise<number | null> {
  try {
    return (await coreApi().pageMemory()).bytes;
  } catch {
    return null;
  }
}

async function sample(): Promise<void> {
  timer = null;
  reading = true;
  const bytes = await readMemory();
  reading = false;
  if (typeof bytes !== "number") {
    readable = false;
    return;
  }
  last = { bytes, at: performance.now() };
  for (const run of [...watched]) {
    if (run.startedWith === null) run.startedWith = bytes;
    else if (bytes - run.startedWith > limits.memoryBytes) run.stop();
  }
  schedule();
}

function schedule(): void {
  if (timer === null && !reading && readable && watched.size > 0) timer = timers.set(() => void sample(), period);
}

// Watches one run until the returned function is called; `stop` ends the run.
export function watchMemory(stop: () => void): () => void {
  const fresh = last !== null && performance.now() - last.at < period;
  const run: Watched = { stop, startedWith: fresh && last ? last.bytes : null };
  watched.add(run);
  if (!fresh && timer === null && !reading && readable) void sample();
  else schedule();
  return () => {
    watched.delete(run);
    if (watched.size === 0 && timer !== null) {
      timers.clear(timer);
      timer = null;
    }
  };
}

export const memoryBoundText = `${limits.memoryBytes / 2 ** 30} GB`;
