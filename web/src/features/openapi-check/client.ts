// The page's side of the schema worker. An answer that does not come within the time
// limit ends the worker (the checks behind it go on in a new one) and the check counts
// as failed.
import { TimedWorkerClient, type TimedWorker } from "../../ui/timedWorker";
import type { CheckAnswer, CheckRequest } from "./types";

export const CHECK_LIMIT_MS = 10_000;

export type CheckOutcome = CheckAnswer | { id: number; timedOut: true };

export type SchemaWorker = TimedWorker<CheckRequest, CheckAnswer>;

export class CheckClient {
  private readonly client: TimedWorkerClient<CheckRequest, CheckAnswer, CheckOutcome>;

  constructor(makeWorker: () => SchemaWorker, limitMs = CHECK_LIMIT_MS) {
    this.client = new TimedWorkerClient<CheckRequest, CheckAnswer, CheckOutcome>(makeWorker, limitMs, (request) => ({
      id: request.id,
      timedOut: true,
    }));
  }

  check(request: Omit<CheckRequest, "id">): Promise<CheckOutcome> {
    return this.client.ask(request);
  }
}

function pageWorker(): SchemaWorker {
  return new Worker(new URL("./schemaWorker.ts", import.meta.url), { type: "module", name: "schemaWorker" }) as unknown as SchemaWorker;
}

// Where workers are missing (tests), the check runs here, with the validators loaded on first use.
function inPlaceWorker(): SchemaWorker {
  const checking = Promise.all([import("./answer"), import("./validator")]).then(([{ answerCheck }, { Validators }]) => {
    const validators = new Validators();
    return (request: CheckRequest) => answerCheck(request, validators);
  });
  const worker: SchemaWorker = {
    onmessage: null,
    postMessage: (request) => void checking.then((check) => worker.onmessage?.({ data: check(request) })),
    terminate: () => undefined,
  };
  return worker;
}

let client: CheckClient | null = null;

export function checkInWorker(request: Omit<CheckRequest, "id">): Promise<CheckOutcome> {
  client ??= new CheckClient(typeof Worker === "function" ? pageWorker : inPlaceWorker);
  return client.check(request);
}
