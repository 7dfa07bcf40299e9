// A comparison in place of the response: the bodies, the headers and the requests,
// with a count of differences on each tab and a way to step through them.
import { useEffect, useRef, useState } from "react";
import type { ResponseMeta, Timings } from "../../core/contract";
import { dateTimeShort, formatDuration, formatSize, t } from "../../i18n";
import { sendTab } from "../../send";
import { useTabs, type RequestTab, type TabResponse } from "../../stores/tabs";
import { isMac } from "../../ui/shortcuts";
import { otherBodyNote, useDiff, useThisBody } from "./bodies";
import { BodyTab, type Mode } from "./BodyTab";
import type { CompareSource, OtherResponse } from "./compared";
import { openCompareMenu } from "./CompareButton";
import { rulesOf, useCompare, type ResponseComparison } from "./compareStore";
import { durationDelta, phaseChanges } from "./durationDelta";
import { cancelEnvironmentSend } from "./environmentSend";
import { headerRows, statusDiffers } from "./headerRows";
import { HeadersTab } from "./HeadersTab";
import { useDifferenceKeys } from "./differenceKeys";
import { requestRows, thisRequest } from "./requestRows";
import { RequestsTab } from "./RequestsTab";
import { diffCount, diffStops, nextStop } from "./stops";
import type { DiffAnswer } from "./types";

type Panel = "body" | "headers" | "request";
const panels: Panel[] = ["body", "headers", "request"];
const panelLabels: Record<Panel, string> = { body: "compare::Body", headers: "compare::Headers", request: "compare::Request" };

function sourceLabel(source: CompareSource): string {
  if (source.kind === "history") return t("Response · {when}", { when: dateTimeShort(source.at) });
  if (source.kind === "environment") return source.envId === null ? t("No environment") : t("Environment “{name}”", { name: source.name });
  return t("Example “{name}”", { name: source.example.name });
}

function Sending({ source, execId }: { source: Extract<CompareSource, { kind: "environment" }>; execId?: string }) {
  return (
    <div className="response-loading" data-testid="compare-sending">
      <span className="spinner" aria-hidden="true" />
      <span>{source.envId === null ? t("Sending without an environment…") : t("Sending in “{name}”…", { name: source.name })}</span>
      {execId && (
        <button type="button" onClick={() => cancelEnvironmentSend(execId)}>
          {t("Cancel")}
        </button>
      )}
    </div>
  );
}

interface SideProps {
  mark: string;
  label: string;
  status: string;
  duration: number | null;
  size: number;
  // This side only: the other side's time and timings, for the delta.
  other?: { duration: number | null; timings: Timings | null; mine: Timings };
}

function Side({ mark, label, status, duration, size, other }: SideProps) {
  const delta = duration !== null && other?.duration != null ? durationDelta(other.duration, duration) : null;
  return (
    <div className="compare-side">
      <span className="compare-mark">{mark}</span>
      <span>{label}</span>
      <span className="status-pill">{status}</span>
      <span className="muted">{duration === null ? "—" : formatDuration(duration)}</span>
      {delta && other && (
        <span className={`compare-delta delta-${delta.kind}`} data-testid="compare-delta" title={phaseChanges(other.timings, other.mine) || undefined}>
          {delta.text}
        </span>
      )}
      <span className="muted">{formatSize(size)}</span>
    </div>
  );
}

function Navigation({ current, count, onStep }: { current: number | null; count: number; onStep: (step: 1 | -1) => void }) {
  const alt = isMac() ? "⌥" : "Alt+";
  return (
    <span className="compare-navigation" data-testid="compare-navigation">
      <span data-testid="compare-position">{current === null ? t("{count} difference|{count} differences", { count }) : `${current + 1} / ${count}`}</span>
      <button type="button" className="icon-button" title={`${t("Previous difference")} (${alt}↑)`} aria-label={t("Previous difference")} data-testid="compare-previous" disabled={count === 0} onClick={() => onStep(-1)}>
        ↑
      </button>
      <button type="button" className="icon-button" title={`${t("Next difference")} (${alt}↓)`} aria-label={t("Next difference")} data-testid="compare-next" disabled={count === 0} onClick={() => onStep(1)}>
        ↓
      </button>
    </span>
  );
}

const answered = (answer: DiffAnswer | null) => (answer?.ok ? answer.diff : null);

// What each tab shows and counts, worked out once for the bar and the tabs.
function useCompared(tab: RequestTab, meta: ResponseMeta, other: OtherResponse | null, mode: Mode) {
  const rules = useCompare((s) => rulesOf(s.rules, tab.collectionId));
  const mine = useThisBody(meta);
  const note = other ? (otherBodyNote(other) ?? (mine.state === "none" ? mine.note : null)) : null;
  const bodyAnswer = useDiff(note || !other ? null : other.body, other?.key ?? "", mine.state === "text" ? mine.text : null, meta.execId, mode === "fields", rules.body);
  const theirs = other?.request ?? null;
  const ours = thisRequest(tab, meta);
  const bothBodies = theirs?.body != null && ours.body != null;
  const requestAnswer = useDiff(bothBodies ? theirs.body : null, "request-other", bothBodies ? ours.body : null, "request-mine", false, []);
  const headers = other ? headerRows(other.headers, meta.headers, rules.headers) : [];
  const status = other ? statusDiffers(other, meta) : false;
  const rows = theirs ? requestRows(theirs, ours) : [];
  const body = answered(bodyAnswer);
  const requestBody = answered(requestAnswer);
  const differingRows = rows.filter((row) => row.differs).length;
  const headerCount = headers.filter((row) => row.differs).length + (status ? 1 : 0);
  return {
    rules,
    note,
    bodyAnswer,
    requestAnswer,
    headers,
    status,
    rows,
    ours,
    badges: { body: body ? diffCount(body) : 0, headers: headerCount, request: differingRows + (requestBody ? diffCount(requestBody) : 0) } as Record<Panel, number>,
    stops: {
      body: body && !note ? diffStops(body, mode === "whole") : 0,
      headers: headerCount,
      request: differingRows + (requestBody ? diffStops(requestBody, false) : 0),
    } as Record<Panel, number>,
  };
}

// The stop chosen in the shown panel; choosing another panel, mode or source starts again.
function useStops(scope: string, count: number, active: boolean) {
  const [chosen, setChosen] = useState<{ scope: string; at: number | null }>({ scope, at: null });
  const current = chosen.scope === scope && chosen.at !== null && chosen.at < count ? chosen.at : null;
  const step = (by: 1 | -1) => setChosen({ scope, at: nextStop(current, count, by) });
  useDifferenceKeys(active && count > 0, step);
  const area = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const shown = area.current?.querySelectorAll<HTMLElement>("[data-stop]") ?? [];
    for (const element of shown) {
      const here = current !== null && element.dataset.stop === String(current);
      element.classList.toggle("compare-current", here);
      if (here) element.scrollIntoView?.({ block: "nearest" });
    }
  });
  return { current, step, area };
}

function ComparisonFrame({ tab, comparison, meta }: { tab: RequestTab; comparison: ResponseComparison; meta: ResponseMeta }) {
  const other = comparison.state === "ready" ? comparison.other : null;
  const [panel, setPanel] = useState<Panel>("body");
  const [mode, setMode] = useState<Mode>(comparison.source.kind === "example" ? "fields" : "changes");
  const compared = useCompared(tab, meta, other, mode);
  const active = useTabs((s) => s.activeId === tab.id);
  const stops = useStops(`${panel}|${mode}|${other?.key ?? ""}`, compared.stops[panel], active && other !== null);
  const label = sourceLabel(comparison.source);
  const source = comparison.source;
  return (
    <div className="response-done compare-view" data-testid="compare-view">
      <div className="response-bar">
        <div className="response-panels" role="tablist">
          {panels.map((id) => (
            <button key={id} type="button" role="tab" aria-selected={panel === id} data-testid={`compare-panel-${id}`} onClick={() => setPanel(id)}>
              {t(panelLabels[id])}
              {compared.badges[id] > 0 && <span className="badge">{compared.badges[id]}</span>}
            </button>
          ))}
        </div>
        {other && <Navigation current={stops.current} count={compared.stops[panel]} onStep={stops.step} />}
        <button type="button" className="link" data-testid="compare-source" onClick={(event) => void openCompareMenu(event, tab, meta.historyId)}>
          {label}
        </button>
        <span className="body-toolbar-gap" />
        {source.kind === "environment" && (
          <button type="button" data-testid="compare-resend" onClick={() => resendBoth(tab, source)}>
            {t("Send again in both environments")}
          </button>
        )}
        <button type="button" data-testid="compare-stop" onClick={() => useCompare.getState().stopComparing(tab.id)}>
          {t("Stop comparing")}
        </button>
      </div>
      {comparison.state === "loading" && (source.kind === "environment" ? <Sending source={source} execId={comparison.execId} /> : <span className="spinner" aria-hidden="true" />)}
      {comparison.state === "error" && <p className="error-text">{t("No response to compare with: {error}", { error: comparison.error })}</p>}
      {other && (
        <>
          <div className="compare-sides">
            <Side mark="−" label={label} status={`${other.status} ${other.statusText}`.trim()} duration={other.durationMs} size={other.size} />
            <Side
              mark="+"
              label={t("This response")}
              status={`${meta.status} ${meta.statusText}`.trim()}
              duration={meta.timings.total}
              size={meta.bodySize}
              other={{ duration: other.durationMs, timings: other.timings, mine: meta.timings }}
            />
          </div>
          <div className="response-panel" ref={stops.area}>
            {panel === "body" && <BodyTab note={compared.note} answer={compared.bodyAnswer} mode={mode} onMode={setMode} collectionId={tab.collectionId} rules={compared.rules} />}
            {panel === "headers" && <HeadersTab other={other} meta={meta} otherLabel={label} rows={compared.headers} statusDiffers={compared.status} collectionId={tab.collectionId} />}
            {panel === "request" && <RequestsTab other={other.request} mine={compared.ours} rows={compared.rows} answer={compared.requestAnswer} />}
          </div>
        </>
      )}
    </div>
  );
}

export function CompareView({ tab }: { tab: RequestTab }) {
  const comparison = useCompare((s) => s.byTab[tab.id]);
  const response = useTabs((s) => s.responses[tab.id]) as TabResponse | undefined;
  useEffect(() => void useCompare.getState().loadRules(), []);
  if (!comparison || response?.status !== "done") return null;
  // Another source starts afresh: its own mode, tab and stops.
  return <ComparisonFrame key={sourceKey(comparison.source)} tab={tab} comparison={comparison} meta={response.meta} />;
}

const sourceKey = (source: CompareSource) => (source.kind === "history" ? `h${source.id}` : source.kind === "example" ? `e${source.example.id ?? source.example.name}` : `v${source.envId}`);

// The tab's own send and this comparison's environment, both again.
function resendBoth(tab: RequestTab, source: Extract<CompareSource, { kind: "environment" }>) {
  void sendTab(tab.id);
  void useCompare.getState().compareInEnvironment(tab, source.envId, source.name);
}

