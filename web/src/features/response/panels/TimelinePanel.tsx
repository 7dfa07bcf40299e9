// Where the request went, how long each phase took, and the connection log.
import type { LogLine, ResponseMeta, Timings } from "../../../core/contract";
import { formatDuration, t } from "../../../i18n";
import { timelinePhases } from "./timeline";

const marks: Record<LogLine["kind"], string> = { out: ">", in: "<", info: "*" };

export function TimingRows({ timings }: { timings: Timings }) {
  return (
    <div className="timings" data-testid="timings">
      {timelinePhases(timings).map((phase) => (
        <div key={phase.label} className="timing-row">
          <span>{t(phase.label)}</span>
          <span className="timing-track">
            <span className="timing-bar" style={{ left: `${phase.left}%`, width: `${phase.width}%`, minWidth: phase.minPixels }} />
          </span>
          <span className="timing-value">{formatDuration(phase.value)}</span>
        </div>
      ))}
      <div className="timing-row timing-total">
        <span>{t("Total")}</span>
        <span />
        <span className="timing-value">{formatDuration(timings.total)}</span>
      </div>
    </div>
  );
}

export function ConnectionLog({ log, truncated }: { log: LogLine[]; truncated: boolean }) {
  return (
    <pre className="connection-log selectable" data-testid="connection-log">
      {log.map((line) => `${marks[line.kind] ?? "*"} ${line.text}`).join("\n")}
      {truncated ? `\n${t("… the log was cut")}` : ""}
    </pre>
  );
}

export function TimelinePanel({ meta }: { meta: ResponseMeta }) {
  return (
    <div className="timeline-panel" data-testid="timeline-panel">
      <p className="selectable">{meta.url}</p>
      <p className="muted">
        {t("Remote address {address}", { address: meta.remoteAddress })} · HTTP/{meta.httpVersion}
        {meta.redirects > 0 && ` · ${t("{count} redirect|{count} redirects", { count: meta.redirects })}`}
      </p>
      <h4>{t("Timings")}</h4>
      <TimingRows timings={meta.timings} />
      <h4>{t("Connection log")}</h4>
      <ConnectionLog log={meta.log} truncated={meta.logTruncated} />
    </div>
  );
}
