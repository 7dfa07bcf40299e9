// The kept runs of a schedule, newest first; an opened run shows its steps.
import { useEffect, useState } from "react";
import { clockTime, dayLabel, formatDuration, t } from "../../i18n";
import { countsText, problemText, saveRunResults, type ResultsTarget, type RunRecord, type RunStep, type RunSummary } from "../../runs";
import { useRunResults } from "../../ui/slots";
import { scheduleRunSteps } from "./actions";
import type { ScheduledRun } from "./schedule";

const outcomeLabels: Record<string, string> = { passed: "Passed", failed: "Failed", stopped: "Stopped", skipped: "Skipped", noData: "No data", noThresholds: "No conditions" };
const outcomeLabel = (outcome: unknown) => t(outcomeLabels[String(outcome)] ?? "Stopped");
const marks: Record<string, string> = { passed: "✓", failed: "✗" };

function asRecord(summary: RunSummary, steps: RunStep[]): RunRecord {
  return { status: "done", startedAt: summary.startedAt, finishedAt: summary.finishedAt, iterations: 1, total: steps.length, steps, reason: summary.reason, environment: summary.environment };
}

function OpenedRun({ run, target }: { run: ScheduledRun; target: ResultsTarget }) {
  const Results = useRunResults();
  const [steps, setSteps] = useState<RunStep[] | "loading" | "gone">("loading");
  useEffect(() => {
    scheduleRunSteps(run.id).then(
      (list) => setSteps(list as RunStep[]),
      () => setSteps("gone"),
    );
  }, [run.id]);
  if (steps === "loading") return <p className="schedule-note">{t("Loading…")}</p>;
  if (steps === "gone") return <p className="schedule-note">{t("This run is no longer kept.")}</p>;
  if (!Results) return null;
  const record = asRecord(run.summary as unknown as RunSummary, steps);
  return <Results record={record} onSave={() => void saveRunResults(record, target)} />;
}

function RunRow({ run, target, open, toggle }: { run: ScheduledRun; target: ResultsTarget; open: boolean; toggle: () => void }) {
  const summary = run.summary as unknown as RunSummary | null;
  if (!summary) return null;
  const duration = summary.finishedAt - summary.startedAt;
  return (
    <li className={`schedule-run ${summary.outcome}`} data-testid="schedule-run" data-run={run.id}>
      <button type="button" className="schedule-run-head" onClick={toggle} aria-expanded={open}>
        <span className="schedule-run-mark">{marks[summary.outcome] ?? "–"}</span>
        <span>
          {dayLabel(run.startedAt)} {clockTime(run.startedAt)}
        </span>
        <span data-testid="schedule-run-outcome">{summary.problem ? problemText(summary.problem) : outcomeLabel(summary.outcome)}</span>
        <span>{countsText(summary)}</span>
        <span>{summary.environment ?? ""}</span>
        <span>{formatDuration(duration)}</span>
      </button>
      {open && <OpenedRun run={run} target={target} />}
    </li>
  );
}

export function RunList({ runs, target }: { runs: ScheduledRun[]; target: ResultsTarget }) {
  const [opened, setOpened] = useState<Record<string, true>>({});
  const toggle = (id: string) => {
    const next = { ...opened };
    if (next[id]) delete next[id];
    else next[id] = true;
    setOpened(next);
  };
  // A bar of the strip opens its run and brings it into view.
  const show = (id: string) => {
    setOpened({ ...opened, [id]: true });
    document.querySelector(`[data-run="${CSS.escape(id)}"]`)?.scrollIntoView({ block: "nearest" });
  };
  if (runs.length === 0) return <p className="schedule-note">{t("No runs yet.")}</p>;
  const strip = runs.slice(0, 40).reverse();
  return (
    <>
      <div className="schedule-strip" data-testid="schedule-strip">
        {strip.map((run) => (
          <button
            type="button"
            key={run.id}
            className={`schedule-bar ${String(run.summary?.outcome ?? "")}`}
            data-testid="schedule-bar"
            title={`${dayLabel(run.startedAt)} ${clockTime(run.startedAt)} · ${outcomeLabel(run.summary?.outcome)}`}
            onClick={() => show(run.id)}
          />
        ))}
      </div>
      <ul className="schedule-runs" data-testid="schedule-runs">
        {runs.map((run) => (
          <RunRow key={run.id} run={run} target={target} open={opened[run.id] === true} toggle={() => toggle(run.id)} />
        ))}
      </ul>
    </>
  );
}
