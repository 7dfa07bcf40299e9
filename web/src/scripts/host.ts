// The page side of a script run: starts the worker, hands it the job, serves its
// sends and asks, keeps the time limit and collects the result.
import { useConsole, type ConsoleSource } from "../stores/console";
import { refusal, noGrants, type ScriptGrants } from "./grants";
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

function startModuleWorker(): SandboxWorker {
  return new Worker(new URL("./worker.ts", import.meta.url), { type: "module", name: "sandbox" }) as unknown as SandboxWorker;
}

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

export function runScripts(job: ScriptJob, options: RunOptions): Promise<ScriptResult> {
  return new Promise((resolve) => {
    let worker: SandboxWorker;
    try {
      worker = (options.startWorker ?? startModuleWorker)();
    } catch (error) {
      resolve(crashed(job, error instanceof Error ? error.message : String(error)));
      return;
    }
    const grants = options.grants ?? noGrants;
    const sends = new Set<string>();
    let open = true;
    const finish = (result: ScriptResult) => {
      if (!open) return;
      open = false;
      budget.stop();
      worker.terminate();
      for (const execId of sends) options.services.cancelSend(execId);
      if (options.key) running.delete(options.key);
      for (const error of result.errors) useConsole.getState().add({ type: "error", error, from: options.from });
      resolve(result);
    };
    const stopped = (code: "timeout" | "timeoutTotal", ms: number) => () =>
      finish(unchanged(job, [{ source: "", event: job.event, message: "", notice: { code, subject: String(ms / 1000) } }]));
    const budget = new Budget(stopped("timeout", scriptBudgetMs), stopped("timeoutTotal", scriptTotalMs));
    if (options.key) running.set(options.key, () => finish(unchanged(job, [], { cancelled: true })));

    const ask = async (n: number, op: AskOperation) => {
      const refused = refusal(grants, op);
      const serve = op.op.startsWith("vault.") ? options.services.vault : options.services.cookies;
      let reply: unknown;
      if (refused) reply = { answered: n, error: refused };
      else if (!serve) reply = { answered: n, error: op.op.startsWith("vault.") ? "pm.vault is not available here." : "pm.cookies.jar() is not available here: pm.cookies can be read." };
      else {
        try {
          reply = { answered: n, value: (await serve(op)) ?? null };
        } catch (error) {
          reply = { answered: n, error: error instanceof Error ? error.message : String(error) };
        }
      }
      if (open) worker.postMessage(reply);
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
      worker.postMessage({ sent: n, ...outcome });
    };

    worker.onmessage = (event) => {
      if (!open) return;
      const message = event.data;
      if ("log" in message) useConsole.getState().add({ type: "log", line: message.log, from: options.from });
      else if ("ask" in message) void ask(message.ask, message.op);
      else if ("send" in message) void send(message.send, message.request);
      else if ("run" in message) finish(message.run);
      else if ("error" in message) finish(crashed(job, message.error));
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
