// A running record reaches the store in batches, not on every change of a step.
import { afterEach, expect, it, vi } from "vitest";
import { emptyReport } from "../stores/tabs";
import { StepLog } from "./stepLog";
import type { RunRecord, RunStep } from "./types";

afterEach(() => vi.useRealTimers());

const step = (n: number): RunStep => ({ key: String(n), iteration: Math.floor(n / 3), itemId: "a", name: "a", location: "", method: "GET", url: "", state: "running", scripts: emptyReport() });

it("hands 30,000 steps to the store in one publish once the batch is due", () => {
  vi.useFakeTimers();
  const published: RunRecord[] = [];
  const record: RunRecord = { status: "running", startedAt: 0, finishedAt: null, iterations: 10_000, total: 3, steps: [], reason: null, environment: null };
  const log = new StepLog(record, (current) => published.push(current));
  for (let n = 0; n < 30_000; n++) log.patch(log.add(step(n)), { state: "done" });
  expect(published.length).toBe(1);
  vi.runOnlyPendingTimers();
  expect(published.length).toBe(2);
  expect(published[1].steps.length).toBe(30_000);
  expect(published[1].steps.every((entry) => entry.state === "done")).toBe(true);
  expect(log.flush().steps).toHaveLength(30_000);
});
