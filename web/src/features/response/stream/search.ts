// The events a search keeps: the type or the data contains the text, without case.
import type { NumberedEvent } from "../../../stores/streams";

export function matchingEvents(events: NumberedEvent[], query: string): NumberedEvent[] {
  const needle = query.trim().toLowerCase();
  if (!needle) return events;
  return events.filter((event) => event.event.toLowerCase().includes(needle) || event.data.toLowerCase().includes(needle));
}
