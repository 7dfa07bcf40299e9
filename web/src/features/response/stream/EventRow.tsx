// One server-sent event: its time or number, type, first line and size; opened, all of it.
import { clockTimeMs, formatSize, t } from "../../../i18n";
import type { NumberedEvent } from "../../../stores/streams";
import { firstLine, reindented } from "../../../ui/live";

// The core cuts an event's data at 256 KB.
const cutBytes = 262_144;

function EventDetails({ event }: { event: NumberedEvent }) {
  const fields = [event.id != null && `id: ${event.id}`, event.retry != null && `retry: ${event.retry}`].filter(Boolean);
  return (
    <div className="event-details" data-testid="event-details">
      <pre className="event-full selectable">{reindented(event.data)}</pre>
      {fields.length > 0 && <div className="muted">{fields.join(" · ")}</div>}
      {event.cut && <div className="muted">{t("Showing the first {shown} of {size}.", { shown: formatSize(cutBytes), size: formatSize(event.size) })}</div>}
    </div>
  );
}

export function EventRow({ event, open, toggle }: { event: NumberedEvent; open: boolean; toggle: () => void }) {
  return (
    <div className={open ? "event-entry open" : "event-entry"}>
      <button type="button" className="event-row" data-testid="event-row" aria-expanded={open} onClick={toggle}>
        <span className="muted event-when">{event.at ? clockTimeMs(event.at) : `#${event.n}`}</span>
        <span className="event-type" title={t("Event type")}>
          {event.event}
        </span>
        <span className="event-data">{firstLine(event.data)}</span>
        <span className="muted">{formatSize(event.size)}</span>
      </button>
      {open && <EventDetails event={event} />}
    </div>
  );
}
