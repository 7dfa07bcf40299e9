// The sandbox's runner behind the worker protocol, in the same thread: for tests
// and tools that run scripts outside a browser. It closes no doors.
import type { SandboxWorker } from "./host";
import type { HostMessage, ScriptResponse, WorkerMessage } from "./types";
import { runJob } from "./worker/run";

export function inProcessWorker(): SandboxWorker {
  const waiting = new Map<number, { resolve: (value: unknown) => void; reject: (error: Error) => void }>();
  let counter = 0;
  let ended = false;
  const worker: SandboxWorker = {
    onmessage: null,
    onerror: null,
    terminate: () => {
      ended = true;
    },
    postMessage: (message: unknown) => queueMicrotask(() => receive(message as HostMessage)),
  };
  const post = (message: WorkerMessage) => {
    if (!ended) queueMicrotask(() => worker.onmessage?.({ data: message } as MessageEvent<WorkerMessage>));
  };
  const call = (make: (n: number) => WorkerMessage) =>
    new Promise<unknown>((resolve, reject) => {
      const n = ++counter;
      waiting.set(n, { resolve, reject });
      post(make(n));
    });
  const answer = (n: number, value: unknown, error?: string) => {
    const entry = waiting.get(n);
    waiting.delete(n);
    if (error !== undefined) entry?.reject(new Error(error));
    else entry?.resolve(value);
  };
  const receive = (message: HostMessage) => {
    if ("job" in message) {
      runJob(message.job, {
        log: (line) => post({ log: line }),
        send: (request, source) => call((n) => ({ send: n, request, source })) as Promise<ScriptResponse>,
        ask: (op) => call((n) => ({ ask: n, op })),
      }).then(
        (result) => post({ run: result }),
        (error: unknown) => post({ error: String(error) }),
      );
    } else if ("sent" in message) answer(message.sent, message.response, message.error);
    else answer(message.answered, message.value, message.error);
  };
  return worker;
}
