// The runner tab: its settings, the requests to run, and the results of its last run.
import "./runner.css";
import { useState } from "react";
import { localeNumber, t } from "../../i18n";
import { openTargetTab, type Tab, type TargetTab } from "../../stores/tabs";
import { useWorkspace } from "../../stores/workspace";
import { Switch } from "../../ui/controls";
import { cancelRun } from "../../runs";
import { listRunItems } from "../../runs";
import { RequestChoice } from "./RequestChoice";
import { ResultsView } from "./ResultsView";
import { resultsTargetOf, saveRunResults } from "../../runs";
import { useRunner } from "../../runs";
import { chooseDataFile, configOf, runTab } from "./tabRun";
import { clampIterations, maxIterations, type RunConfig } from "../../runs";

function DataFileField({ tab, config, disabled }: { tab: TargetTab; config: RunConfig; disabled: boolean }) {
  const { data } = config;
  if (data)
    return (
      <span className="run-data" data-testid="run-data">
        {data.name} · {t("{count} row|{count} rows", { count: localeNumber(data.rows.length) })} · {data.columns.join(", ")}
        <button type="button" title={t("Remove the data file")} aria-label={t("Remove the data file")} disabled={disabled} onClick={() => useRunner.getState().setConfig(tab.id, { data: null })}>
          ×
        </button>
      </span>
    );
  return (
    <label className="button run-data-choose">
      {t("Choose a CSV or JSON file…")}
      <input
        type="file"
        hidden
        data-testid="run-data-input"
        accept=".csv,.json,text/csv,application/json"
        disabled={disabled}
        onChange={(event) => {
          const file = event.target.files?.[0];
          event.target.value = "";
          if (file) void chooseDataFile(tab.id, file);
        }}
      />
    </label>
  );
}

function Settings({ tab, config, running }: { tab: TargetTab; config: RunConfig; running: boolean }) {
  const set = (patch: Partial<RunConfig>) => useRunner.getState().setConfig(tab.id, patch);
  const environment = useWorkspace((state) => state.environments.find((entry) => entry.id === state.activeEnvId)?.name ?? null);
  return (
    <div className="run-settings" data-testid="run-settings">
      <label>
        {t("Iterations")}
        <input type="number" min={1} max={maxIterations} data-testid="run-iterations" disabled={running} value={config.iterations} onChange={(event) => set({ iterations: clampIterations(event.target.value) })} />
      </label>
      <label>
        {t("Delay between requests")}
        <input type="number" min={0} step={100} data-testid="run-delay" disabled={running} value={config.delayMs} onChange={(event) => set({ delayMs: Math.max(0, Math.floor(Number(event.target.value)) || 0) })} />
      </label>
      <div>
        {t("Data file")} <DataFileField tab={tab} config={config} disabled={running} />
      </div>
      <div>
        {t("On a failure")} <Switch checked={config.stopOnFailure} disabled={running} onChange={(stopOnFailure) => set({ stopOnFailure })} label={t("Stop the run")} />
      </div>
      <p className="run-note">
        {environment ? t("Environment: {name}. Change it at the top right before the run.", { name: environment }) : t("No environment is chosen.")}{" "}
        {t("Requests are sent as saved, with their scripts; a run is not written to history.")}
      </p>
      <RequestChoice items={listRunItems(tab.collectionId, tab.folderId)} skipped={config.skipped} disabled={running} onChange={(skipped) => set({ skipped })} />
    </div>
  );
}

export function RunnerTabView({ tab }: { tab: Tab }) {
  const { config, record } = useRunner((state) => ({ config: state.configs[tab.id], record: state.runs[tab.id] }));
  const [folded, setFolded] = useState(false);
  useWorkspace((state) => state.items);
  if (tab.kind !== "runner") return null;
  const current = config ?? configOf(tab.id);
  const running = record?.status === "running";
  const selected = listRunItems(tab.collectionId, tab.folderId).filter((item) => !current.skipped[item.id]).length;
  const start = () => {
    setFolded(true);
    void runTab(tab);
  };
  const target = resultsTargetOf(tab.name, tab.collectionId, tab.folderId);
  const scheduleIt = () => {
    const settings = { skipped: current.skipped, delayMs: current.delayMs, stopOnFailure: current.stopOnFailure };
    useRunner.getState().handOver({ collectionId: tab.collectionId, folderId: tab.folderId, settings });
    void openTargetTab("schedule", tab.collectionId, tab.folderId);
  };
  return (
    <section className="runner-tab" data-testid="runner-tab">
      <header className="runner-head">
        <span className="runner-kicker">{tab.folderId ? t("Folder run") : t("Collection run")}</span>
        <h2>{tab.name}</h2>
        <button type="button" data-testid="run-schedule" title={t("Run it every few minutes or hours while Larkspire is open")} onClick={scheduleIt}>
          {t("Run on a schedule…")}
        </button>
        {running ? (
          <button type="button" data-testid="run-stop" onClick={() => cancelRun(tab.id)}>
            {t("Stop")}
          </button>
        ) : (
          <button type="button" className="primary" data-testid="run-start" disabled={selected === 0} onClick={start}>
            {record ? t("Run again") : t("runner::Run")}
          </button>
        )}
      </header>
      {folded ? (
        <button type="button" className="link" data-testid="run-settings-open" onClick={() => setFolded(false)}>
          {t("Run settings")}
        </button>
      ) : (
        <Settings tab={tab} config={current} running={running} />
      )}
      {record && <ResultsView record={record} onSave={() => void saveRunResults(record, target)} />}
    </section>
  );
}
