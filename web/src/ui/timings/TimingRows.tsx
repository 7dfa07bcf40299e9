// The timings of a request as bars, and its connection log: the response's
// timeline, its error card and the console show them alike.
import type { LogLine, Timings } from "../../core/contract";
import { formatDuration, t } from "../../i18n";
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
