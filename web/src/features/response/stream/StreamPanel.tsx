// The events of a done stream: those received while it ran, or read back from its saved body.
import { useEffect, useMemo } from "react";
import type { ResponseMeta } from "../../../core/contract";
import { deferText, t } from "../../../i18n";
import { useStreams } from "../../../stores/streams";
import { bodyKey, loadBody, useBodyCache } from "../body/bodyCache";
import { EventList } from "./EventList";
import { parseEventStream } from "./parse";

type Summary = NonNullable<ResponseMeta["stream"]>;

const endTexts: Record<string, string> = {
  closed: deferText("Closed by the server"),
  stopped: deferText("stream::Stopped"),
  timeout: deferText("Stopped by the timeout"),
};

function StreamHead({ summary }: { summary: Summary }) {
  const broken = !(summary.end in endTexts);
  const end = t(broken ? "The connection broke" : endTexts[summary.end]);
  return (
    <h4 className={broken ? "events-head error-text" : "events-head"} data-testid="events-head">
      {summary.message ? `${end}: ${summary.message}` : end}
      {" · "}
      {t("{count} event|{count} events", { count: summary.events })}
    </h4>
  );
}

function SavedEvents({ meta }: { meta: ResponseMeta }) {
  const entry = useBodyCache((s) => s.entries.get(bodyKey(meta.execId, "raw")));
  useEffect(() => loadBody(meta, "raw"), [meta]);
  const parsed = useMemo(() => (entry?.state === "text" ? parseEventStream(entry.text) : null), [entry]);
  if (!entry || entry.state === "loading") return <span className="spinner" aria-hidden="true" data-testid="events-loading" />;
  if (!parsed) return <p className="muted">{t("The body of this response is not kept.")}</p>;
  return <EventList events={parsed.events} dropped={parsed.dropped} />;
}

export function StreamPanel({ meta }: { meta: ResponseMeta }) {
  const stream = useStreams((s) => s.byExec[meta.execId]);
  const summary: Summary = meta.stream ?? { events: stream?.total ?? 0, end: "closed" };
  return (
    <div className="stream-panel" data-testid="stream-panel">
      <StreamHead summary={summary} />
      {stream && stream.total > 0 ? <EventList events={stream.events} dropped={stream.total - stream.events.length} /> : <SavedEvents meta={meta} />}
    </div>
  );
}
