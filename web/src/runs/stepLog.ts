// The steps of a running record, kept here and handed to the store at most every
// few frames: a run of 100,000 steps must not copy its list on every change.
import type { RunRecord, RunStep } from "./types";

const publishEveryMs = 100;

export class StepLog {
  readonly steps: RunStep[] = [];
  private timer: ReturnType<typeof setTimeout> | null = null;

  constructor(
    private record: RunRecord,
    private readonly publish: (record: RunRecord) => void,
  ) {
    publish(record);
  }

  add(step: RunStep): number {
    this.steps.push(step);
    this.changed();
    return this.steps.length - 1;
  }

  patch(index: number, change: Partial<RunStep>): void {
    this.steps[index] = { ...this.steps[index], ...change };
    this.changed();
  }

  step(index: number): RunStep {
    return this.steps[index];
  }

  // The record as it stands, with every step so far.
  current(): RunRecord {
    return { ...this.record, steps: this.steps.slice() };
  }

  flush(): RunRecord {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
    this.record = this.current();
    this.publish(this.record);
    return this.record;
  }

  private changed(): void {
    if (this.timer === null) this.timer = setTimeout(() => this.flush(), publishEveryMs);
  }
}
