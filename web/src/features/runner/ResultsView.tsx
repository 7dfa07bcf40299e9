// The results of a run, live or kept: status, counts, progress and the steps,
// drawn as a virtual list so that 10,000 iterations stay quick.
import { useVirtualizer } from "@tanstack/react-virtual";
import { memo, useCallback, useMemo, useRef, useState } from "react";
import { coreApi } from "../../core/current";
import { openRequest } from "../../stores/tabs";
import { formatDuration, localeNumber, t } from "../../i18n";
import { stepFailed, type RunRecord, type RunStep, type StopReason } from "../../runs";

function reasonText(reason: StopReason | null): string {
  switch (reason?.kind) {
    case undefined:
      return t("Done");
    case "stopped":
      return t("Stopped");
    case "failure":
      return t("Stopped at the first failure");
    case "setNextRequest":
      return t("Stopped by setNextRequest(null)");
    case "notFound":
      return t("Stopped: setNextRequest named “{name}”, which is not in the run", { name: reason.name });
    case "stepLimit":
      return t("Stopped: setNextRequest went round {count} steps in one iteration", { count: localeNumber(reason.limit) });
  }
}

function statusText(record: RunRecord): string {
  if (record.status === "done") return reasonText(record.reason);
  const last = record.steps.at(-1);
  return record.iterations > 1 && last ? t("Running: iteration {n} of {count}", { n: localeNumber(last.iteration + 1), count: localeNumber(record.iterations) }) : t("Running…");
}

interface Counts {
  sent: number;
  passed: number;
  failed: number;
  errors: number;
  finished: number;
}

function countsOf(steps: RunStep[]): Counts {
  const counts = { sent: 0, passed: 0, failed: 0, errors: 0, finished: 0 };
  for (const step of steps) {
    if (step.state !== "running") counts.finished += 1;
    if (step.state === "done" || step.state === "error") counts.sent += 1;
    if (step.state === "error" || step.scripts.errors.length > 0) counts.errors += 1;
    for (const test of step.scripts.tests) {
      if (test.status === "passed") counts.passed += 1;
      else if (test.status === "failed") counts.failed += 1;
    }
  }
  return counts;
}

type Row = { heading: number } | { step: RunStep };

export function rowsOf(steps: RunStep[], failedOnly: boolean, iterations: number): Row[] {
  const rows: Row[] = [];
  let iteration = -1;
  for (const step of steps) {
    if (failedOnly && !stepFailed(step)) continue;
    if (iterations > 1 && step.iteration !== iteration) rows.push({ heading: step.iteration });
    iteration = step.iteration;
    rows.push({ step });
  }
  return rows;
}

function stepStatus(step: RunStep): string {
  if (step.state === "skipped") return t("Skipped");
  if (step.error) return step.error.kind === "cancelled" ? t("Cancelled") : t("Error");
  return step.meta ? `${step.meta.status} ${step.meta.statusText}` : "";
}

function testBadge(step: RunStep): string {
  const { tests, errors } = step.scripts;
  if (tests.length === 0) return errors.length > 0 ? "!" : "";
  return `${localeNumber(tests.filter((test) => test.status === "passed").length)}/${localeNumber(tests.length)}`;
}

const shownBodyChars = 200_000;

async function keptBody(step: RunStep): Promise<string> {
  try {
    const text = new TextDecoder().decode(await coreApi().responseBody(step.meta?.execId ?? null, null, true));
    return text.length > shownBodyChars ? `${text.slice(0, shownBodyChars)}…` : text;
  } catch {
    return t("The body is no longer kept: Larkspire keeps the last 40 responses.");
  }
}

function StepActions({ step }: { step: RunStep }) {
  const [body, setBody] = useState<string | null>(null);
  return (
    <>
      <div className="run-step-actions">
        {step.meta && (
          <button type="button" data-testid="run-step-body" onClick={() => void keptBody(step).then(setBody)}>
            {t("Show the response body")}
          </button>
        )}
        <button type="button" onClick={() => void openRequest(step.itemId, { preview: false })}>
          {t("Open the request")}
        </button>
      </div>
      {body !== null && <pre className="run-step-body">{body}</pre>}
    </>
  );
}

function StepDetail({ step }: { step: RunStep }) {
  return (
    <div className="run-step-detail" data-testid="run-step-detail">
      <div className="run-step-url">
        {step.method} {step.url}
      </div>
      {step.error && <div className="run-error">{`${step.error.kind}: ${step.error.message}`}</div>}
      {step.scripts.tests.map((test, at) => (
        <div key={at} className={`run-test ${test.status}`}>
          {test.status === "passed" ? "✓" : test.status === "failed" ? "✗" : "–"} {test.name}
          {test.error ? ` — ${test.error}` : ""} <span className="run-test-source">{test.source}</span>
        </div>
      ))}
      {step.scripts.errors.map((error, at) => (
        <div key={`e${at}`} className="run-error">{`${error.source}: ${error.message}`}</div>
      ))}
      {step.scripts.console.map((line, at) => (
        <div key={`c${at}`} className={`run-console ${line.level}`} data-testid="run-console">
          {line.text}
        </div>
      ))}
      <StepActions step={step} />
    </div>
  );
}

// A row draws again only when its step or its openness changes: a live run hands
// the list over many times a second, mostly with the same steps.
const StepRow = memo(function StepRow({ step, open, toggle }: { step: RunStep; open: boolean; toggle: (key: string) => void }) {
  return (
    <div className={`run-step ${step.state}${stepFailed(step) ? " failed" : ""}`} data-testid="run-step">
      <button type="button" className="run-step-head" onClick={() => toggle(step.key)} aria-expanded={open}>
        <span className="run-step-state">{step.state === "running" ? "…" : stepFailed(step) ? "✗" : step.state === "skipped" ? "–" : "✓"}</span>
        <span className="run-step-method">{step.method}</span>
        <span className="run-step-name">{step.name}</span>
        <span className="run-step-location">{step.location}</span>
        <span className="run-step-status">{stepStatus(step)}</span>
        <span className="run-step-time">{step.meta ? formatDuration(step.meta.timings.total) : ""}</span>
        <span className="run-step-tests">{testBadge(step)}</span>
      </button>
      {open && <StepDetail step={step} />}
    </div>
  );
});

function StepList({ rows }: { rows: Row[] }) {
  const box = useRef<HTMLDivElement>(null);
  const [opened, setOpened] = useState<string | null>(null);
  const toggle = useCallback((key: string) => setOpened((now) => (now === key ? null : key)), []);
  const list = useVirtualizer({ count: rows.length, getScrollElement: () => box.current, estimateSize: (at) => ("heading" in rows[at] ? 28 : 30), overscan: 12, initialRect: { width: 800, height: 600 } });
  return (
    <div className="run-steps" ref={box} data-testid="run-steps">
      <div style={{ height: list.getTotalSize(), position: "relative" }}>
        {list.getVirtualItems().map((item) => {
          const row = rows[item.index];
          return (
            <div key={item.key} data-index={item.index} ref={list.measureElement} style={{ position: "absolute", top: item.start, left: 0, right: 0 }}>
              {"heading" in row ? (
                <h4 className="run-iteration">{t("Iteration {n}", { n: localeNumber(row.heading + 1) })}</h4>
              ) : (
                <StepRow step={row.step} open={opened === row.step.key} toggle={toggle} />
              )}
            </div>
          );
        })}
      </div>
    </div>
  );
}

export function ResultsView({ record, onSave }: { record: RunRecord; onSave?: () => void }) {
  const [failedOnly, setFailedOnly] = useState(false);
  const counts = useMemo(() => countsOf(record.steps), [record.steps]);
  const rows = useMemo(() => rowsOf(record.steps, failedOnly, record.iterations), [record.steps, failedOnly, record.iterations]);
  const planned = Math.max(1, record.iterations * record.total);
  const duration = (record.finishedAt ?? Date.now()) - record.startedAt;
  return (
    <section className="run-results" data-testid="run-results">
      <div className="run-status-line">
        <strong data-testid="run-status">{statusText(record)}</strong>
        {record.status === "done" && onSave && (
          <button type="button" data-testid="run-save" onClick={onSave}>
            {t("Save results…")}
          </button>
        )}
        <select aria-label={t("Show")} data-testid="run-filter" value={failedOnly ? "failed" : "all"} onChange={(event) => setFailedOnly(event.target.value === "failed")}>
          <option value="all">{t("All")}</option>
          <option value="failed">{t("Failed only")}</option>
        </select>
      </div>
      <progress className="run-progress" max={planned} value={Math.min(counts.finished, planned)} />
      <div className="run-counts" data-testid="run-counts">
        <span>{t("{count} request sent|{count} requests sent", { count: localeNumber(counts.sent) })}</span>
        <span>{t("{count} test passed|{count} tests passed", { count: localeNumber(counts.passed) })}</span>
        <span>{t("{count} test failed|{count} tests failed", { count: localeNumber(counts.failed) })}</span>
        <span>{t("{count} with errors", { count: localeNumber(counts.errors) })}</span>
        <span>{formatDuration(duration)}</span>
        {record.environment && <span>{record.environment}</span>}
      </div>
      {rows.length === 0 ? <p className="run-empty">{failedOnly ? t("No failures.") : t("Nothing has run yet.")}</p> : <StepList rows={rows} />}
    </section>
  );
}
