// The page side of a script run: takes a fresh worker, hands it the job, serves its
// sends and asks, reads every message it posts against its shape, keeps the time
// limit and takes from the result only what a script may change.
import type { RequestData } from "../core/contract";
import { useConsole, type ConsoleSource, type NewConsoleEntry } from "../stores/console";
import { refusal, noGrants, type ScriptGrants } from "./grants";
import { limits } from "./limits";
import { memoryBoundText, watchMemory } from "./memoryWatch";
import { readWorkerMessage, type ReadMessage, type ReadResult } from "./messages";
import { noticeText } from "./notices";
import { takeWorker } from "./pool";
import { guardedRequest } from "./requestGuard";
import { ShapeError } from "./shape";
import type { AskOperation, ScriptError, ScriptJob, ScriptResponse, ScriptResult, ScriptSendRequest, WorkerMessage } from "./types";

export interface ScriptServices {
  // Sends a pm.sendRequest through the core under the given execId.
  send(request: ScriptSendRequest, execId: string): Promise<{ response: ScriptResponse } | { error: string }>;
  // Cancels a send still in flight when the run ends.
  cancelSend(execId: string): void;
  // Cookie-jar operations ("get", "getAll", "set", "unset", "clear").
  cookies?(op: AskOperation): Promise<unknown>;
  // Vault operations ("vault.get", "vault.set", "vault.unset").
  vault?(op: AskOperation): Promise<unknown>;
}

export interface RunOptions {
  // The send's execId: `cancelScripts(key)` ends the run.
  key?: string;
  from?: ConsoleSource;
  services: ScriptServices;
  grants?: ScriptGrants;
  // Starts the sandbox worker; the real module worker unless given.
  startWorker?: () => SandboxWorker;
}

export interface SandboxWorker {
  postMessage(message: unknown): void;
  terminate(): void;
  onmessage: ((event: MessageEvent<WorkerMessage>) => void) | null;
  onerror: ((event: ErrorEvent) => void) | null;
}

export const scriptBudgetMs = 10_000;
// Waiting on pm.sendRequest pauses the budget above; this bounds the whole run.
export const scriptTotalMs = 60_000;

const running = new Map<string, () => void>();

// Taken at load: a run in the same thread replaces the globals while its scripts run.
const timers = { set: globalThis.setTimeout.bind(globalThis), clear: globalThis.clearTimeout.bind(globalThis) };

function unchanged(job: ScriptJob, errors: ScriptError[], extra: Partial<ScriptResult> = {}): ScriptResult {
  return { tests: [], console: [], errors, variables: { ...job.variables }, request: job.request, ...extra };
}

function crashed(job: ScriptJob, message: string): ScriptResult {
  return unchanged(job, [{ source: "", event: job.event, message, notice: { code: "crashed", subject: message } }]);
}

// The time limit, paused while a pm.sendRequest is in flight, within a cap on the whole run.
class Budget {
  private left = scriptBudgetMs;
  private startedAt = 0;
  private timer: ReturnType<typeof setTimeout> | null = null;
  private total: ReturnType<typeof setTimeout> | null = null;
  private inFlight = 0;

  constructor(
    private readonly expire: () => void,
    private readonly expireTotal: () => void,
  ) {}

  begin(): void {
    this.total = timers.set(this.expireTotal, scriptTotalMs);
    this.start();
  }

  private start(): void {
    this.startedAt = performance.now();
    this.timer = timers.set(this.expire, this.left);
  }

  sendStarted(): void {
    if (this.inFlight++ > 0 || this.timer === null) return;
    timers.clear(this.timer);
    this.timer = null;
    this.left -= performance.now() - this.startedAt;
  }

  sendEnded(): void {
    if (--this.inFlight > 0) return;
    this.start();
  }

  stop(): void {
    if (this.timer !== null) timers.clear(this.timer);
    if (this.total !== null) timers.clear(this.total);
    this.total = null;
    this.timer = null;
    this.inFlight = -Infinity;
  }
}

// The sources a message can be laid at: the one it names when that is one of the
// job's scripts, else every script of the job.
function sourceFor(job: ScriptJob, named: string | undefined): string {
  const sources = job.scripts.map((script) => script.source);
  return named !== undefined && sources.includes(named) ? named : sources.join(", ");
}

const refusedFile = (job: ScriptJob, source: string, code: "fileRefused" | "sendFileRefused"): ScriptError => ({ source, event: job.event, message: "", notice: { code, subject: "" } });

// The run's result as the host takes it: the request only as far as a script may change it.
function acceptedResult(job: ScriptJob, original: RequestData, run: ReadResult): ScriptResult {
  const request = guardedRequest(original, run.request);
  if (!request) return unchanged(job, [refusedFile(job, sourceFor(job, undefined), "fileRefused")], { request: original });
  return { ...run, variables: run.variables as ScriptResult["variables"], request };
}

export function runScripts(job: ScriptJob, options: RunOptions): Promise<ScriptResult> {
  return new Promise((resolve) => {
    let worker: SandboxWorker;
    try {
      worker = (options.startWorker ?? takeWorker)();
    } catch (error) {
      resolve(crashed(job, error instanceof Error ? error.message : String(error)));
      return;
    }
    const original = structuredClone(job.request);
    const grants = options.grants ?? noGrants;
    const sends = new Set<string>();
    let open = true;
    let logged = 0;
    const toConsole = (entry: NewConsoleEntry) => {
      try {
        useConsole.getState().add(entry);
      } catch {
        // The console's failure ends nothing here.
      }
    };
    const finish = (result: ScriptResult) => {
      if (!open) return;
      open = false;
      try {
        unwatch();
        budget.stop();
        worker.terminate();
        for (const execId of sends) options.services.cancelSend(execId);
        if (options.key) running.delete(options.key);
        for (const error of result.errors) toConsole({ type: "error", error, from: options.from });
      } finally {
        resolve(result);
      }
    };
    const stopped = (code: "timeout" | "timeoutTotal", ms: number) => () =>
      finish(unchanged(job, [{ source: "", event: job.event, message: "", notice: { code, subject: String(ms / 1000) } }]));
    const budget = new Budget(stopped("timeout", scriptBudgetMs), stopped("timeoutTotal", scriptTotalMs));
    const unwatch = watchMemory(() => finish(unchanged(job, [{ source: "", event: job.event, message: "", notice: { code: "memory", subject: memoryBoundText } }])));
    if (options.key) running.set(options.key, () => finish(unchanged(job, [], { cancelled: true })));

    const reply = (message: unknown) => {
      if (open) worker.postMessage(message);
    };

    const ask = async (n: number, op: AskOperation) => {
      const refused = refusal(grants, op);
      const serve = op.op.startsWith("vault.") ? options.services.vault : options.services.cookies;
      if (refused) return reply({ answered: n, error: refused });
      if (!serve) return reply({ answered: n, error: op.op.startsWith("vault.") ? "pm.vault is not available here." : "pm.cookies.jar() is not available here: pm.cookies can be read." });
      try {
        reply({ answered: n, value: (await serve(op)) ?? null });
      } catch (error) {
        reply({ answered: n, error: error instanceof Error ? error.message : String(error) });
      }
    };

    const send = async (n: number, request: ScriptSendRequest) => {
      const execId = crypto.randomUUID();
      sends.add(execId);
      budget.sendStarted();
      let outcome: { response: ScriptResponse } | { error: string };
      try {
        outcome = await options.services.send(request, execId);
      } catch (error) {
        outcome = { error: error instanceof Error ? error.message : String(error) };
      }
      sends.delete(execId);
      if (!open) return;
      budget.sendEnded();
      reply({ sent: n, ...outcome });
    };

    const refuseSend = (n: number, source: string | undefined) => {
      toConsole({ type: "error", error: refusedFile(job, sourceFor(job, source), "sendFileRefused"), from: options.from });
      reply({ sent: n, error: noticeText({ code: "sendFileRefused", subject: "" }) });
    };

    const receive = (data: unknown) => {
      let message: ReadMessage;
      try {
        message = readWorkerMessage(data);
      } catch (error) {
        const text = error instanceof ShapeError ? error.message : String(error);
        finish(unchanged(job, [{ source: sourceFor(job, undefined), event: job.event, message: "", notice: { code: "badMessage", subject: text } }]));
        return;
      }
      if ("log" in message) {
        if (logged++ < limits.lines) toConsole({ type: "log", line: message.log, from: options.from });
      } else if ("ask" in message) void ask(message.ask, message.op);
      else if ("sendFile" in message) refuseSend(message.sendFile, message.source);
      else if ("send" in message) void send(message.send, message.request);
      else if ("run" in message) finish(acceptedResult(job, original, message.run));
      else finish(crashed(job, message.error));
    };

    worker.onmessage = (event) => {
      if (open) receive(event.data);
    };
    worker.onerror = (event) => {
      event.preventDefault?.();
      finish(crashed(job, event.message || "the worker failed"));
    };
    budget.begin();
    worker.postMessage({ job });
  });
}

export function cancelScripts(key: string): void {
  running.get(key)?.();
}
