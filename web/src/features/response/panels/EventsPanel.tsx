// The server-sent events of a tab's stream, as they arrive.
import { formatSize, t } from "../../../i18n";
import { useStreams } from "../../../stores/streams";

const firstLine = (data: string) => {
  const feed = data.indexOf("\n");
  return feed < 0 ? data : `${data.slice(0, feed)} …`;
};

export function EventsPanel({ execId }: { execId: string }) {
  const stream = useStreams((s) => s.byExec[execId]);
  const events = stream?.events ?? [];
  const dropped = (stream?.total ?? 0) - events.length;
  return (
    <div className="events-panel" data-testid="events-panel">
      {dropped > 0 && <p className="muted">{t("{count} earlier event is not kept.|{count} earlier events are not kept.", { count: dropped })}</p>}
      {events.length === 0 && <p className="muted">{t("No events in this stream.")}</p>}
      {events.map((event) => (
        <div key={event.n} className="event-row" data-testid="event-row">
          <span className="muted">#{event.n}</span>
          <span className="event-type" title={t("Event type")}>
            {event.event}
          </span>
          <span className="event-data">{firstLine(event.data)}</span>
          <span className="muted">{formatSize(event.size)}</span>
        </div>
      ))}
    </div>
  );
}
