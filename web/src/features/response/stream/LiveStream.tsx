// A stream still running: its bar with the elapsed time and Stop, then its events.
import { useEffect, useState } from "react";
import { formatDuration, t } from "../../../i18n";
import { cancelTab } from "../../../send";
import { useStreams } from "../../../stores/streams";
import { EventList } from "./EventList";

function Elapsed({ startedAt }: { startedAt: number }) {
  const [now, setNow] = useState(Date.now());
  useEffect(() => {
    const timer = setInterval(() => setNow(Date.now()), 250);
    return () => clearInterval(timer);
  }, []);
  return <span className="muted">{formatDuration(Math.max(0, now - startedAt))}</span>;
}

export function LiveStream({ tabId, execId, startedAt }: { tabId: string; execId: string; startedAt: number }) {
  const stream = useStreams((s) => s.byExec[execId]);
  const events = stream?.events ?? [];
  const total = stream?.total ?? 0;
  return (
    <div className="response-live" data-testid="response-live">
      <div className="response-bar">
        <span className="spinner small" aria-hidden="true" />
        <span>{t("Receiving events")}</span>
        <Elapsed startedAt={startedAt} />
        <button type="button" data-testid="response-cancel" title={t("Stop the stream: what came stays as the response")} onClick={() => cancelTab(tabId)}>
          {t("Stop")}
        </button>
      </div>
      <h4 className="events-head" data-testid="events-head">
        {t("{count} event|{count} events", { count: total })}
      </h4>
      <EventList events={events} dropped={total - events.length} />
    </div>
  );
}
