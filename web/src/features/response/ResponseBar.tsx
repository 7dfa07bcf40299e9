// The bar of a done response: panel tabs with badges, status, time and size.
import type { ReactNode } from "react";
import type { ResponseMeta } from "../../core/contract";
import { formatDuration, formatSize, t } from "../../i18n";
import { responseCookies } from "../../stores/cookies";
import type { ScriptReport } from "../../stores/tabs";
import { panelLabels, statusClass, testsBadge, type Panel } from "./panels";
import { timelinePhases } from "../../ui/timings";

function Badge({ panel, meta, report }: { panel: Panel; meta: ResponseMeta; report?: ScriptReport }) {
  if (panel === "events" && meta.stream) return <span className="badge">{meta.stream.events}</span>;
  if (panel === "headers") return <span className="badge">{meta.headers.length}</span>;
  if (panel === "cookies") {
    const count = responseCookies(meta.headers).length;
    return count > 0 ? <span className="badge">{count}</span> : null;
  }
  if (panel !== "tests") return null;
  const badge = testsBadge(report);
  if (!badge) return null;
  if (badge.kind === "running") return <span className="spinner small" aria-label={t("Running the tests…")} />;
  if (badge.kind === "errors") return <span className="badge failed">!</span>;
  return <span className={`badge${badge.failed ? " failed" : ""}`}>{badge.text}</span>;
}

const timingsText = (meta: ResponseMeta) =>
  timelinePhases(meta.timings)
    .map((phase) => `${t(phase.label)}: ${formatDuration(phase.value)}`)
    .join("\n");

interface ResponseBarProps {
  meta: ResponseMeta;
  report?: ScriptReport;
  panels: Panel[];
  shown: Panel;
  restored: boolean;
  onChoose: (panel: Panel) => void;
  // Other features' buttons, at the end.
  children?: ReactNode;
}

export function ResponseBar({ meta, report, panels, shown, restored, onChoose, children }: ResponseBarProps) {
  return (
    <div className="response-bar" data-testid="response-bar">
      <div className="response-panels" role="tablist">
        {panels.map((panel) => (
          <button key={panel} type="button" role="tab" aria-selected={panel === shown} data-testid={`response-panel-${panel}`} onClick={() => onChoose(panel)}>
            {t(panelLabels[panel])}
            <Badge panel={panel} meta={meta} report={report} />
          </button>
        ))}
      </div>
      <span className={`status-pill ${statusClass(meta.status)}`} data-testid="response-status">
        {`${meta.status} ${meta.statusText}`.trim()}
      </span>
      <span className="muted" title={timingsText(meta)} data-testid="response-time">
        {formatDuration(meta.timings.total)}
      </span>
      <span className="muted" title={t("Body {body} · headers {headers}", { body: formatSize(meta.bodySize), headers: formatSize(meta.headersSize) })} data-testid="response-size">
        {formatSize(meta.bodySize)}
      </span>
      {restored && (
        <span className="muted" title={t("Shown from history")}>
          {t("history")}
        </span>
      )}
      {children}
    </div>
  );
}
