// What went over a tab's socket: the state with its counters, filters, and the entries.
import { useMemo, useState } from "react";
import { formatSize, t } from "../../i18n";
import type { RequestTab } from "../../stores/tabs";
import { Segmented } from "../../ui/controls";
import { LiveList, SearchField } from "../../ui/live";
import { shortcutText } from "../../ui/shortcuts";
import { visibleEntries, type Direction } from "./filter";
import { LogRow } from "./LogRow";
import type { SocketSession } from "./session";
import { useSockets } from "./store";
import "./websocket.css";

function StateText({ session }: { session: SocketSession }) {
  switch (session.status) {
    case "connecting":
      return (
        <span data-testid="socket-state">
          <span className="spinner small" aria-hidden="true" /> {t("Connecting…")}
        </span>
      );
    case "open":
      return <span data-testid="socket-state">{t("Connected")}</span>;
    case "closing":
      return <span data-testid="socket-state">{t("Closing…")}</span>;
    default:
      return session.openedAt === null ? (
        <span className="error-text" data-testid="socket-state">
          {t("Not connected")}
        </span>
      ) : (
        <span data-testid="socket-state">{t("Disconnected")}</span>
      );
  }
}

function NoSession() {
  const shortcut = shortcutText({ code: "Enter" });
  return (
    <div className="response-empty" data-testid="socket-empty">
      <p>{t("Connect to see what goes over the socket.")}</p>
      <p className="muted">{t("{shortcut} connects; once connected, it sends the message being written.", { shortcut })}</p>
    </div>
  );
}

export function SocketLog({ tab }: { tab: RequestTab }) {
  const session = useSockets((s) => s.sessions[tab.id]);
  const [direction, setDirection] = useState<Direction>("all");
  const [query, setQuery] = useState("");
  const shown = useMemo(() => (session ? visibleEntries(session.entries, direction, query) : []), [session, direction, query]);
  if (!session) return <NoSession />;
  const { counts } = session;
  return (
    <section className="socket-log" aria-label={t("Messages")} data-testid="socket-log">
      <div className="socket-bar">
        <StateText session={session} />
        <span title={t("Sent")} data-testid="socket-sent">
          ↑ {counts.sent} · {formatSize(counts.bytesSent)}
        </span>
        <span title={t("Received")} data-testid="socket-received">
          ↓ {counts.received} · {formatSize(counts.bytesReceived)}
        </span>
        <Segmented
          label={t("Direction")}
          value={direction}
          choices={[
            { value: "all", label: t("All") },
            { value: "sent", label: t("Sent") },
            { value: "received", label: t("Received") },
          ]}
          onChange={setDirection}
          testId="socket-direction"
        />
        <SearchField value={query} onChange={setQuery} placeholder={t("Search the messages")} testId="socket-search" />
        <button type="button" disabled={session.entries.length === 0 && session.dropped === 0} onClick={() => useSockets.getState().clear(tab.id)}>
          {t("Clear the messages")}
        </button>
      </div>
      {session.dropped > 0 && (
        <p className="muted socket-dropped" data-testid="socket-dropped">
          {t("{count} earlier entry is not kept.|{count} earlier entries are not kept.", { count: session.dropped })}
        </p>
      )}
      <LiveList
        items={shown}
        keyOf={(entry) => entry.id}
        row={(entry, open, toggle) => <LogRow entry={entry} open={open} toggle={toggle} />}
        newText={(count) => t("{count} new entry|{count} new entries", { count })}
        testId="socket-list"
      />
    </section>
  );
}
