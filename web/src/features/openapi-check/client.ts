// The page's side of the schema worker: made on first use, requests numbered. An
// answer that does not come within the time limit ends the worker (the next check
// starts a new one) and the check counts as failed.
import { answerCheck } from "./answer";
import type { CheckAnswer, CheckRequest } from "./types";
import { Validators } from "./validator";

export const CHECK_LIMIT_MS = 10_000;

export type CheckOutcome = CheckAnswer | { id: number; timedOut: true };

export interface SchemaWorker {
  postMessage(request: CheckRequest): void;
  terminate(): void;
  onmessage: ((event: { data: CheckAnswer }) => void) | null;
}

export class CheckClient {
  private worker: SchemaWorker | null = null;
  private readonly waiting = new Map<number, (outcome: CheckOutcome) => void>();
  private nextId = 1;

  constructor(
    private readonly makeWorker: () => SchemaWorker,
    private readonly limitMs = CHECK_LIMIT_MS,
  ) {}

  check(request: Omit<CheckRequest, "id">): Promise<CheckOutcome> {
    const id = this.nextId++;
    const worker = this.running();
    return new Promise((settle) => {
      const timer = setTimeout(() => this.timedOut(id), this.limitMs);
      this.waiting.set(id, (outcome) => {
        clearTimeout(timer);
        settle(outcome);
      });
      worker.postMessage({ id, ...request });
    });
  }

  private running(): SchemaWorker {
    if (!this.worker) {
      const worker = this.makeWorker();
      worker.onmessage = (event) => this.settle(event.data.id, event.data);
      this.worker = worker;
    }
    return this.worker;
  }

  private settle(id: number, outcome: CheckOutcome) {
    const settle = this.waiting.get(id);
    this.waiting.delete(id);
    settle?.(outcome);
  }

  // Every check still waiting on the ended worker fails the same way.
  private timedOut(id: number) {
    if (!this.waiting.has(id)) return;
    this.worker?.terminate();
    this.worker = null;
    for (const waiting of [...this.waiting.keys()]) this.settle(waiting, { id: waiting, timedOut: true });
  }
}

function pageWorker(): SchemaWorker {
  return new Worker(new URL("./schemaWorker.ts", import.meta.url), { type: "module", name: "schemaWorker" }) as unknown as SchemaWorker;
}

// Where workers are missing (tests), the check runs here.
function inPlaceWorker(): SchemaWorker {
  const validators = new Validators();
  const worker: SchemaWorker = {
    onmessage: null,
    postMessage: (request) => queueMicrotask(() => worker.onmessage?.({ data: answerCheck(request, validators) })),
    terminate: () => undefined,
  };
  return worker;
}

let client: CheckClient | null = null;

export function checkInWorker(request: Omit<CheckRequest, "id">): Promise<CheckOutcome> {
  client ??= new CheckClient(typeof Worker === "function" ? pageWorker : inPlaceWorker);
  return client.check(request);
}
