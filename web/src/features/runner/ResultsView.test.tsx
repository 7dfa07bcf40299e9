// @vitest-environment jsdom
// A run of 10,000 iterations: the view's rows and counts.
import { cleanup, render, screen } from "@testing-library/react";
import { afterEach, beforeAll, describe, expect, it } from "vitest";
import { loadLanguage, setUiLanguage } from "../../i18n";
import { emptyReport } from "../../stores/tabs";
import { ResultsView, rowsOf } from "./ResultsView";
import type { RunRecord, RunStep } from "../../runs";

beforeAll(() => loadLanguage("ru"));
afterEach(() => {
  cleanup();
  setUiLanguage("en");
});

const iterations = 10_000;
const names = ["List", "Create", "Delete"];

function step(iteration: number, at: number): RunStep {
  const failed = iteration % 1000 === 7 && at === 1;
  return {
    key: `${iteration}-${at}`,
    iteration,
    itemId: names[at],
    name: names[at],
    location: "",
    method: "GET",
    url: `http://127.0.0.1/${names[at]}`,
    state: "done",
    scripts: { ...emptyReport(), tests: [{ name: "ok", source: "Request", status: failed ? "failed" : "passed" }] },
  };
}

const record = (steps: RunStep[], status: RunRecord["status"] = "done"): RunRecord => ({
  status,
  startedAt: 0,
  finishedAt: status === "done" ? 60_000 : null,
  iterations,
  total: names.length,
  steps,
  reason: null,
  environment: "Local",
});

const allSteps = () => Array.from({ length: iterations * names.length }, (_, n) => step(Math.floor(n / names.length), n % names.length));

describe("the results of a long run", () => {
  it("counts every step and lists the failed ones under their iterations", () => {
    render(<ResultsView record={record(allSteps())} />);
    expect(screen.getByTestId("run-status").textContent).toBe("Done");
    expect(screen.getByTestId("run-counts").textContent).toContain("30,000 requests sent");
    expect(screen.getByTestId("run-counts").textContent).toContain("29,990 tests passed");
    expect(screen.getByTestId("run-counts").textContent).toContain("10 tests failed");
    const failed = rowsOf(allSteps(), true, iterations);
    expect(failed.filter((row) => "step" in row).length).toBe(10);
    expect(failed.filter((row) => "heading" in row).map((row) => ("heading" in row ? row.heading : -1))).toEqual([7, 1007, 2007, 3007, 4007, 5007, 6007, 7007, 8007, 9007]);
    expect(rowsOf(allSteps(), false, iterations).length).toBe(iterations * (names.length + 1));
  });

  it("writes its counts and iterations as the interface's language does", () => {
    setUiLanguage("ru");
    const steps = allSteps();
    render(<ResultsView record={record(steps.slice(0, steps.length - 1), "running")} />);
    expect(screen.getByTestId("run-status").textContent).toBe("Идёт: итерация 10\u00a0000 из 10\u00a0000");
    expect(screen.getByTestId("run-counts").textContent).toContain("29\u00a0999 запросов отправлены");
  });
});
