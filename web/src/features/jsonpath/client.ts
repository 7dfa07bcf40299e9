// The page's side of the filter worker. Each query has a time limit: a query that
// runs past it ends the worker, is answered as stopped, and the queries waiting
// behind it go on in a new worker.
import { answerFilter, BodyKeeper } from "./filter";
import type { FilterAnswer, FilterRequest } from "./types";

export const QUERY_LIMIT_MS = 5_000;

export interface FilterWorker {
  postMessage(request: FilterRequest): void;
  terminate(): void;
  onmessage: ((event: { data: FilterAnswer }) => void) | null;
}

interface Waiting {
  request: FilterRequest;
  settle: (answer: FilterAnswer) => void;
  timer: ReturnType<typeof setTimeout> | null;
}

export class FilterClient {
  private worker: FilterWorker | null = null;
  private readonly waiting = new Map<number, Waiting>();
  private nextId = 1;

  constructor(
    private readonly makeWorker: () => FilterWorker,
    private readonly limitMs = QUERY_LIMIT_MS,
  ) {}

  filter(key: string, text: string, query: string): Promise<FilterAnswer> {
    const request = { id: this.nextId++, key, text, query };
    return new Promise((settle) => {
      const entry: Waiting = { request, settle, timer: null };
      this.waiting.set(request.id, entry);
      this.post(entry);
    });
  }

  private running(): FilterWorker {
    if (!this.worker) {
      const worker = this.makeWorker();
      worker.onmessage = (event) => this.answered(event.data);
      this.worker = worker;
    }
    return this.worker;
  }

  private post(entry: Waiting) {
    this.running().postMessage(entry.request);
    entry.timer = setTimeout(() => this.stop(entry.request.id), this.limitMs);
  }

  private answered(answer: FilterAnswer) {
    const entry = this.waiting.get(answer.id);
    if (!entry) return;
    this.waiting.delete(answer.id);
    if (entry.timer) clearTimeout(entry.timer);
    entry.settle(answer);
  }

  private stop(id: number) {
    const entry = this.waiting.get(id);
    if (!entry) return;
    this.waiting.delete(id);
    this.worker?.terminate();
    this.worker = null;
    const seconds = this.limitMs / 1000;
    entry.settle({ id, ok: false, error: "other", message: `the expression ran longer than ${seconds} s and was stopped` });
    for (const other of this.waiting.values()) {
      if (other.timer) clearTimeout(other.timer);
      this.post(other);
    }
  }
}

function pageWorker(): FilterWorker {
  return new Worker(new URL("./jsonpathWorker.ts", import.meta.url), { type: "module", name: "jsonpathWorker" }) as unknown as FilterWorker;
}

// Where workers are missing (tests), the filter answers here.
function inPlaceWorker(): FilterWorker {
  const keeper = new BodyKeeper();
  const worker: FilterWorker = {
    onmessage: null,
    postMessage: (request) => queueMicrotask(() => worker.onmessage?.({ data: answerFilter(request, keeper) })),
    terminate: () => undefined,
  };
  return worker;
}

let client: FilterClient | null = null;

export function filterJson(key: string, text: string, query: string): Promise<FilterAnswer> {
  client ??= new FilterClient(typeof Worker === "function" ? pageWorker : inPlaceWorker);
  return client.filter(key, text, query);
}
