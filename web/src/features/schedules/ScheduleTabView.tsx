// The schedule tab of a collection or folder: turning it on and off, its settings,
// the run going now and the kept runs.
import "./schedules.css";
import { useEffect, useState } from "react";
import { localeNumber, t } from "../../i18n";
import { listRunItems, resultsTargetOf, useRunner } from "../../runs";
import type { Tab, TargetTab } from "../../stores/tabs";
import { useUi } from "../../stores/ui";
import { useWorkspace } from "../../stores/workspace";
import { Switch } from "../../ui/controls";
import { useRunRequestList, useRunResults } from "../../ui/slots";
import { clearScheduleRuns, deleteSchedule, newSchedule, saveSchedule, spendHandover, stopSchedule } from "./actions";
import { runKey, scheduleName } from "./collectionRun";
import { NoticeSection } from "./NoticeSection";
import { queueSchedule } from "./queue";
import { RunList } from "./RunList";
import { intervalsFor, intervalText, type Schedule } from "./schedule";
import { stateText } from "./stateText";
import { useSchedules } from "./store";

const refreshMs = 15_000;

function useNow(): number {
  const [now, setNow] = useState(Date.now());
  useEffect(() => {
    const timer = setInterval(() => setNow(Date.now()), refreshMs);
    return () => clearInterval(timer);
  }, []);
  return now;
}

function Settings({ schedule, change }: { schedule: Schedule; change: (patch: Partial<Schedule>) => void }) {
  const environments = useWorkspace((state) => state.environments);
  const RequestList = useRunRequestList();
  const deleted = schedule.environmentId !== null && !environments.some((entry) => entry.id === schedule.environmentId);
  return (
    <div className="schedule-settings" data-testid="schedule-settings">
      <label>
        {t("Repeat")}
        <select data-testid="schedule-every" value={schedule.every} onChange={(event) => change({ every: Number(event.target.value) })}>
          {intervalsFor(schedule.every).map((every) => (
            <option key={every} value={every}>
              {intervalText(every)}
            </option>
          ))}
        </select>
      </label>
      <label>
        {t("Environment")}
        <select data-testid="schedule-environment" value={deleted ? "" : (schedule.environmentId ?? "")} onChange={(event) => change({ environmentId: event.target.value || null })}>
          <option value="">{t("No environment")}</option>
          {environments.map((entry) => (
            <option key={entry.id} value={entry.id}>
              {entry.name}
            </option>
          ))}
        </select>
      </label>
      {deleted && <p className="schedule-warning">{t("The environment of this schedule is deleted: its runs go without one.")}</p>}
      <label>
        {t("Delay between requests")}
        <input type="number" min={0} step={100} data-testid="schedule-delay" value={schedule.delayMs} onChange={(event) => change({ delayMs: Math.max(0, Math.floor(Number(event.target.value)) || 0) })} />
      </label>
      <div>
        {t("On a failure")} <Switch checked={schedule.stopOnFailure} onChange={(stopOnFailure) => change({ stopOnFailure })} label={t("Stop the run")} />
      </div>
      <div>
        {t("Notifications")} <Switch checked={schedule.notify} testId="schedule-notify" onChange={(notify) => change({ notify })} label={t("When runs start failing, and when they pass again")} />
      </div>
      <p className="schedule-note">{t("Requests are sent as saved, with their scripts, in the environment chosen here, whichever is chosen in the window.")}</p>
      {RequestList && <RequestList items={listRunItems(schedule.collectionId, schedule.folderId)} skipped={schedule.skipped} disabled={false} onChange={(skipped) => change({ skipped })} />}
    </div>
  );
}

function MoreMenu({ schedule, hasRuns }: { schedule: Schedule; hasRuns: boolean }) {
  const open = (event: React.MouseEvent<HTMLButtonElement>) => {
    const box = event.currentTarget.getBoundingClientRect();
    useUi.getState().openMenu({ left: box.left, bottom: box.bottom }, [
      { label: t("Clear the runs"), onSelect: () => void clearScheduleRuns(schedule.id), disabled: !hasRuns },
      { separator: true },
      { label: t("Delete the schedule"), onSelect: () => void deleteSchedule(schedule.id, scheduleName(schedule)), danger: true },
    ]);
  };
  return (
    <button type="button" data-testid="schedule-more" aria-label={t("More")} title={t("More")} onClick={open}>
      ⋯
    </button>
  );
}

function useScheduleOf(tab: TargetTab) {
  return useSchedules((state) => {
    const stored = Object.values(state.schedules).find((schedule) => schedule.kind === "run" && (tab.folderId ? schedule.folderId === tab.folderId : schedule.collectionId === tab.collectionId && !schedule.folderId));
    return { stored, runs: stored ? state.runs[stored.id] : undefined, running: state.running, queue: state.queue, attempts: state.attempts };
  });
}

function ScheduleView({ tab }: { tab: TargetTab }) {
  const { stored, runs = [], running, queue, attempts } = useScheduleOf(tab);
  const [draft, setDraft] = useState<Schedule>(() => newSchedule(tab.collectionId, tab.folderId, "run"));
  useEffect(() => spendHandover(tab.collectionId, tab.folderId), [tab.collectionId, tab.folderId]);
  const [folded, setFolded] = useState<boolean | null>(null);
  const live = useRunner((state) => (stored ? state.runs[runKey(stored.id)] : undefined));
  const Results = useRunResults();
  const now = useNow();
  useWorkspace((state) => state.items);
  const schedule = stored ?? draft;
  const change = (patch: Partial<Schedule>) => (stored ? void saveSchedule(tab.collectionId, tab.folderId, patch) : setDraft({ ...draft, ...patch }));
  const selected = listRunItems(schedule.collectionId, schedule.folderId).filter((item) => !schedule.skipped[item.id]).length;
  const isRunning = running === schedule.id;
  const queued = queue.includes(schedule.id);
  const full = (patch: Partial<Schedule>) => saveSchedule(tab.collectionId, tab.folderId, stored ? patch : { ...draft, ...patch });
  const runNow = async () => {
    const saved = stored ?? (await full({}));
    if (saved) queueSchedule(saved.id);
  };
  const showSettings = folded === null ? !schedule.enabled : !folded;
  return (
    <section className="schedule-tab" data-testid="schedule-tab">
      <header className="schedule-head">
        <span className="schedule-kicker">{tab.folderId ? t("Folder schedule") : t("Collection schedule")}</span>
        <h2>{tab.name}</h2>
        {isRunning ? (
          <button type="button" data-testid="schedule-stop" onClick={() => stopSchedule(schedule.id)}>
            {t("Stop")}
          </button>
        ) : (
          <button type="button" data-testid="schedule-run-now" disabled={selected === 0 || queued} onClick={() => void runNow()}>
            {t("Run now")}
          </button>
        )}
        {schedule.enabled ? (
          <button type="button" data-testid="schedule-turn-off" onClick={() => void full({ enabled: false })}>
            {t("Turn off")}
          </button>
        ) : (
          <button
            type="button"
            className="primary"
            data-testid="schedule-turn-on"
            disabled={selected === 0}
            onClick={() => {
              setFolded(true);
              void full({ enabled: true });
            }}
          >
            {t("Turn on")}
          </button>
        )}
        {stored && <MoreMenu schedule={stored} hasRuns={runs.length > 0} />}
      </header>
      <div className="schedule-state">
        <span className={`schedule-pill ${schedule.enabled ? "on" : "off"}`} data-testid="schedule-pill">
          {schedule.enabled ? t("On") : t("Off")}
        </span>
        <span data-testid="schedule-state">{stateText(schedule, runs, attempts[schedule.id] ?? 0, { running: isRunning, queued, otherRunning: running !== null && running !== schedule.id }, now)}</span>
      </div>
      <p className="schedule-note">{t("Runs go while Larkspire is open, one at a time, and are not written to history.")}</p>
      {schedule.notify && <NoticeSection />}
      <button type="button" className="link" data-testid="schedule-settings-toggle" onClick={() => setFolded(showSettings)}>
        {t("Schedule settings")}
      </button>
      {showSettings && <Settings schedule={schedule} change={change} />}
      <h3 className="schedule-runs-head">
        {t("Runs")} <span data-testid="schedule-run-count">{localeNumber(runs.length).toString()}</span>
      </h3>
      {live && Results && <Results record={live} />}
      <RunList runs={runs} target={resultsTargetOf(tab.name, tab.collectionId, tab.folderId)} />
    </section>
  );
}

export function ScheduleTabView({ tab }: { tab: Tab }) {
  if (tab.kind !== "schedule") return null;
  return <ScheduleView key={tab.id} tab={tab} />;
}

