import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { pacedBatches } from "./logPace";

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(0);
});
afterEach(() => vi.useRealTimers());

describe("pacedBatches", () => {
  // Batches pushed at the given times (ms); what reaches the view and when.
  const cases = [
    { name: "the first after a quiet spell goes at once", pushes: [0], published: [[0, [0]]] },
    { name: "batches within the period go together at its end", pushes: [0, 10, 60, 240], published: [[0, [0]], [250, [10, 60, 240]]] },
    { name: "after a quiet period the next goes at once again", pushes: [0, 400, 410], published: [[0, [0]], [400, [400]], [650, [410]]] },
    { name: "a steady stream goes once a period", pushes: [0, 50, 100, 150, 200, 250, 300, 350, 400, 450], published: [[0, [0]], [250, [50, 100, 150, 200]], [500, [250, 300, 350, 400, 450]]] },
  ];
  for (const testCase of cases)
    it(testCase.name, () => {
      const published: [number, number[]][] = [];
      const pacer = pacedBatches<number>((entries) => published.push([Date.now(), entries]), 250, () => Date.now());
      for (const at of testCase.pushes) {
        vi.advanceTimersByTime(at - Date.now());
        pacer.push([at]);
      }
      vi.advanceTimersByTime(1000);
      expect(published).toEqual(testCase.published);
    });

  it("forgets what waits when dropped", () => {
    const published: number[][] = [];
    const pacer = pacedBatches<number>((entries) => published.push(entries), 250, () => Date.now());
    pacer.push([1]);
    pacer.push([2]);
    pacer.drop();
    vi.advanceTimersByTime(1000);
    expect(published).toEqual([[1]]);
  });
});
