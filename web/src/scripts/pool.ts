// Fresh sandbox workers started ahead of need: each run takes one that has already
// loaded its runner, and a new one starts in its place at once. A worker serves
// one run only. A worker takes some 40 ms to start, a runner step a few: four
// starting side by side keep up with a step's pre-request and test runs, and the
// next step's are started while the current one sends.
import type { SandboxWorker } from "./host";

const poolSize = 4;
const ready: SandboxWorker[] = [];
const failed = new WeakSet<SandboxWorker>();

function startModuleWorker(): SandboxWorker {
  const worker = new Worker(new URL("./worker.ts", import.meta.url), { type: "module", name: "sandbox" }) as unknown as SandboxWorker;
  // Until a run takes it: a worker that failed to load is not handed out.
  worker.onerror = () => {
    failed.add(worker);
    const at = ready.indexOf(worker);
    if (at >= 0) ready.splice(at, 1);
  };
  return worker;
}

function refill(): void {
  while (ready.length < poolSize) ready.push(startModuleWorker());
}

export function takeWorker(): SandboxWorker {
  let worker = ready.shift();
  while (worker && failed.has(worker)) worker = ready.shift();
  refill();
  return worker ?? startModuleWorker();
}

// Starts the pool before the first run needs it.
export function warmWorkers(): void {
  if (typeof Worker !== "undefined") refill();
}
