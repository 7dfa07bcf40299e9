// The asynchronous work a script leaves behind, waited for before the next script,
// and the errors of callbacks that ran outside the script's own body.
import type { Notice, ScriptError, ScriptEvent, TestResult } from "../types";
import { errorText } from "./texts";

// The scripts' own timer globals replace these while they run.
const native = {
  setTimeout: globalThis.setTimeout.bind(globalThis),
  clearTimeout: globalThis.clearTimeout.bind(globalThis),
  setInterval: globalThis.setInterval.bind(globalThis),
  clearInterval: globalThis.clearInterval.bind(globalThis),
};

interface OpenTest {
  result: TestResult;
  fail: (error: unknown) => void;
}

export class Work {
  readonly errors: ScriptError[] = [];
  source = "";
  private readonly pending = new Set<Promise<unknown>>();
  private readonly openTests: OpenTest[] = [];
  private readonly timers = new Map<number, () => void>();

  constructor(private readonly event: ScriptEvent) {}

  add(promise: Promise<unknown>): void {
    const tracked = promise.finally(() => this.pending.delete(tracked));
    this.pending.add(tracked);
  }

  // Everything pending, including work added while waiting.
  async settle(): Promise<void> {
    while (this.pending.size > 0) await Promise.allSettled([...this.pending]);
  }

  scriptError(source: string, message: string, notice?: Notice): void {
    this.errors.push({ source, event: this.event, message, ...(notice ? { notice } : {}) });
  }

  // An error thrown by a callback: it fails the first open callback-style test,
  // or becomes an error of the script that scheduled the callback.
  uncaught(source: string, error: unknown): void {
    const open = this.openTests.shift();
    if (open) open.fail(error);
    else this.scriptError(source, errorText(error));
  }

  guard(source: string, callback: () => void): void {
    try {
      callback();
    } catch (error) {
      this.uncaught(source, error);
    }
  }

  waitForDone(result: TestResult, fail: (error: unknown) => void, run: (done: (error?: unknown) => void) => unknown): void {
    const open: OpenTest = { result, fail };
    this.openTests.push(open);
    let finish: () => void = () => {};
    this.add(new Promise<void>((resolve) => (finish = resolve)));
    const close = () => {
      const at = this.openTests.indexOf(open);
      if (at >= 0) this.openTests.splice(at, 1);
      finish();
    };
    const done = (error?: unknown) => {
      if (error !== undefined && error !== null) fail(error);
      close();
    };
    const failAndClose = (error: unknown) => {
      fail(error);
      close();
    };
    open.fail = failAndClose;
    try {
      run(done);
    } catch (error) {
      failAndClose(error);
    }
  }

  timeout(source: string) {
    return (callback: unknown, delay?: number, ...args: unknown[]) => {
      let finish: () => void = () => {};
      const id = native.setTimeout(() => {
        this.timers.delete(id as unknown as number);
        if (typeof callback === "function") this.guard(source, () => callback(...args));
        finish();
      }, delay) as unknown as number;
      this.timers.set(id, () => finish());
      this.add(new Promise<void>((resolve) => (finish = resolve)));
      return id;
    };
  }

  interval(source: string) {
    return (callback: unknown, delay?: number, ...args: unknown[]) =>
      native.setInterval(() => {
        if (typeof callback === "function") this.guard(source, () => callback(...args));
      }, delay);
  }

  readonly clearTimeout = (id: number) => {
    native.clearTimeout(id);
    this.timers.get(id)?.();
    this.timers.delete(id);
  };

  readonly clearInterval = (id: number) => native.clearInterval(id);
}
