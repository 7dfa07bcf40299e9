// A failed send: its pill, the card of its kind, then the scripts' output and the log.
import type { SendError } from "../../core/contract";
import { formatDuration, t } from "../../i18n";
import { useSettings } from "../../stores/settings";
import { useUi } from "../../stores/ui";
import type { ScriptReport } from "../../stores/tabs";
import { errorCard } from "./errorCards";
import { ConsoleLines, ScriptErrors } from "./panels/TestsPanel";
import { ConnectionLog, TimingRows } from "../../ui/timings";

function pillText(kind: string): string {
  if (kind === "cancelled") return t("Cancelled");
  if (kind === "skipped") return t("request::Skipped");
  return t("Error");
}

export function ErrorView({ error, scripts }: { error: SendError; scripts?: ScriptReport }) {
  const proxyOn = useSettings((s) => s.proxy.mode !== "off");
  const card = errorCard(error.kind, proxyOn);
  return (
    <div className="response-error" data-testid="response-error" data-kind={error.kind}>
      <div className="response-bar">
        <span className={`status-pill ${card.quiet ? "status-quiet" : "status-error"}`}>{pillText(error.kind)}</span>
        {error.timings && <span className="muted">{formatDuration(error.timings.total)}</span>}
      </div>
      <div className={`error-card${card.quiet ? " quiet" : ""}`} data-testid="error-card">
        <h3>{card.title}</h3>
        {error.message && <p className="selectable">{card.startOfAnswer ? t("Start of the answer: {bytes}", { bytes: error.message }) : error.message}</p>}
        {card.hint && <p className="muted">{card.hint}</p>}
        {card.action && (
          <button type="button" onClick={() => useUi.getState().openSettings("network")}>
            {card.action === "certificates" ? t("Certificate settings") : t("Proxy settings")}
          </button>
        )}
      </div>
      {scripts && (scripts.errors.length > 0 || scripts.console.length > 0) && (
        <div className="error-scripts">
          <ScriptErrors report={scripts} />
          <ConsoleLines report={scripts} />
        </div>
      )}
      {error.log.length > 0 && (
        <>
          {error.timings && <TimingRows timings={error.timings} />}
          <ConnectionLog log={error.log} truncated={false} />
        </>
      )}
    </div>
  );
}
