// The script sandbox's worker: one job per worker, answered with its result.
import type { AskOperation, HostMessage, ScriptJob, ScriptResponse, ScriptSendRequest, WorkerMessage } from "./types";
import { harden } from "./worker/harden";

harden(self);

const post = (message: WorkerMessage) => self.postMessage(message);
const waiting = new Map<number, { resolve: (value: unknown) => void; reject: (error: Error) => void }>();
let counter = 0;

function call(make: (n: number) => WorkerMessage): Promise<unknown> {
  const n = ++counter;
  return new Promise((resolve, reject) => {
    waiting.set(n, { resolve, reject });
    post(make(n));
  });
}

function answer(n: number, value: unknown, error: string | undefined): void {
  const entry = waiting.get(n);
  if (!entry) return;
  waiting.delete(n);
  if (error !== undefined) entry.reject(new Error(error));
  else entry.resolve(value);
}

// The runner is loaded after the doors are closed, as soon as the worker starts:
// a worker waits loaded for its job.
const runner = import("./worker/run");
const warmed = Promise.all([runner, import("./worker/warmUp")])
  .then(([{ runJob }, { warmUpJob, quietLink }]) => runJob(warmUpJob, quietLink))
  .catch(() => undefined);

async function run(job: ScriptJob): Promise<void> {
  const { runJob } = await runner;
  await warmed;
  const result = await runJob(job, {
    log: (line) => post({ log: line }),
    send: (request: ScriptSendRequest, source: string) => call((n) => ({ send: n, request, source })) as Promise<ScriptResponse>,
    ask: (op: AskOperation) => call((n) => ({ ask: n, op })),
  });
  post({ run: result });
}

self.onmessage = (event: MessageEvent<HostMessage>) => {
  const message = event.data;
  if ("job" in message) {
    run(message.job).catch((error: unknown) => post({ error: error instanceof Error ? error.message : String(error) }));
  } else if ("sent" in message) {
    answer(message.sent, message.response, message.error);
  } else if ("answered" in message) {
    answer(message.answered, message.value, message.error);
  }
};
