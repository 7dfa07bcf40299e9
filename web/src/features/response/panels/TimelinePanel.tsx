// Where the request went, how long each phase took, and the connection log.
import type { ResponseMeta } from "../../../core/contract";
import { t } from "../../../i18n";
import { ConnectionLog, TimingRows } from "../../../ui/timings";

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
