// The events of a stream with their search; a note counts the events no longer kept.
import { useMemo, useState } from "react";
import { t } from "../../../i18n";
import type { NumberedEvent } from "../../../stores/streams";
import { LiveList, SearchField } from "../../../ui/live";
import { EventRow } from "./EventRow";
import { matchingEvents } from "./search";

export function EventList({ events, dropped }: { events: NumberedEvent[]; dropped: number }) {
  const [query, setQuery] = useState("");
  const shown = useMemo(() => matchingEvents(events, query), [events, query]);
  return (
    <div className="events-panel" data-testid="events-panel">
      <div className="events-tools">
        <SearchField value={query} onChange={setQuery} placeholder={t("Search the events")} testId="events-search" />
      </div>
      {dropped > 0 && (
        <p className="muted" data-testid="events-dropped">
          {t("{count} earlier event is not kept.|{count} earlier events are not kept.", { count: dropped })}
        </p>
      )}
      {shown.length === 0 ? (
        <p className="muted" data-testid="events-empty">
          {events.length > 0 ? t("No events match the search.") : t("No events in this stream.")}
        </p>
      ) : (
        <LiveList
          items={shown}
          keyOf={(event) => event.n}
          row={(event, open, toggle) => <EventRow event={event} open={open} toggle={toggle} />}
          newText={(count) => t("{count} new event|{count} new events", { count })}
          testId="event-list"
        />
      )}
    </div>
  );
}
