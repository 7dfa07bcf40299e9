// The page's side of the comparison worker: made on first use, requests numbered.
import { diffBodiesNow, ParseCache } from "./engine";
import type { DiffAnswer, DiffOptions, DiffSide } from "./types";

type Ask = (left: DiffSide, right: DiffSide, options: DiffOptions) => Promise<DiffAnswer>;

function workerAsk(): Ask {
  const worker = new Worker(new URL("./responseDiffWorker.ts", import.meta.url), { type: "module", name: "responseDiffWorker" });
  const pending = new Map<number, (answer: DiffAnswer) => void>();
  let nextId = 1;
  worker.onmessage = (event: MessageEvent<DiffAnswer>) => {
    pending.get(event.data.id)?.(event.data);
    pending.delete(event.data.id);
  };
  return (left, right, options) => {
    const id = nextId++;
    return new Promise((settle) => {
      pending.set(id, settle);
      worker.postMessage({ id, left, right, options });
    });
  };
}

// Where workers are missing (tests), the comparison runs here.
function inPlaceAsk(): Ask {
  const cache = new ParseCache();
  let nextId = 1;
  return async (left, right, options) => {
    const id = nextId++;
    try {
      return { id, ok: true, diff: diffBodiesNow(left, right, options, cache) };
    } catch (error) {
      return { id, ok: false, message: error instanceof Error ? error.message : String(error) };
    }
  };
}

let ask: Ask | null = null;

export function diffBodies(left: DiffSide, right: DiffSide, options: DiffOptions): Promise<DiffAnswer> {
  ask ??= typeof Worker === "function" ? workerAsk() : inPlaceAsk();
  return ask(left, right, options);
}
