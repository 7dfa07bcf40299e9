// The page's side of the filter worker. Each query has a time limit: a query that
// runs past it ends the worker, is answered as stopped, and the queries waiting
// behind it go on in a new worker.
import { TimedWorkerClient, type TimedWorker } from "../../ui/timedWorker";
import { answerFilter, BodyKeeper } from "./filter";
import type { FilterAnswer, FilterRequest } from "./types";

export const QUERY_LIMIT_MS = 5_000;

export type FilterWorker = TimedWorker<FilterRequest, FilterAnswer>;

export class FilterClient {
  private readonly client: TimedWorkerClient<FilterRequest, FilterAnswer>;

  constructor(makeWorker: () => FilterWorker, limitMs = QUERY_LIMIT_MS) {
    const seconds = limitMs / 1000;
    this.client = new TimedWorkerClient<FilterRequest, FilterAnswer>(makeWorker, limitMs, ({ id }) => ({
      id,
      ok: false,
      error: "other",
      message: `the expression ran longer than ${seconds} s and was stopped`,
    }));
  }

  filter(key: string, text: string, query: string): Promise<FilterAnswer> {
    return this.client.ask({ key, text, query });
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
