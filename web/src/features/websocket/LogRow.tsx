// One entry of a socket's log: a message, the connection, its close or an error.
import { clockTimeMs, formatDuration, formatSize, t } from "../../i18n";
import { firstLine, reindented } from "../../ui/live";
import { closeMeaning, type SocketEntry } from "./session";

// The core cuts a text message at 512 KB.
const cutBytes = 524_288;
const icons: Record<SocketEntry["type"], string> = { connected: "●", closed: "○", error: "⨯", message: "" };

function closeText(entry: Extract<SocketEntry, { type: "closed" }>): string {
  const meaning = entry.code === null ? undefined : closeMeaning(entry.code);
  const code = entry.code === null ? "" : meaning ? `${entry.code} · ${t(meaning)}` : String(entry.code);
  return [entry.byServer ? t("Closed by the server") : t("Closed"), code, entry.reason].filter(Boolean).join(" · ");
}

function summary(entry: SocketEntry): string {
  switch (entry.type) {
    case "message":
      return entry.binary ? `${t("Binary")} ${entry.head ?? ""}${entry.cut ? " …" : ""}` : firstLine(entry.text ?? "");
    case "connected":
      return entry.protocol ? t("Connected in {time}, subprotocol {protocol}", { time: formatDuration(entry.ms), protocol: entry.protocol }) : t("Connected in {time}", { time: formatDuration(entry.ms) });
    case "closed":
      return closeText(entry);
    case "error":
      return entry.message;
  }
}

function Headers({ status, headers }: { status: number; headers: [string, string][] }) {
  return (
    <>
      <div>{t("Status {status}. Response headers:", { status })}</div>
      {headers.map(([name, value], index) => (
        <div key={index} className="console-mono">
          {name}: {value}
        </div>
      ))}
    </>
  );
}

function Details({ entry }: { entry: SocketEntry }) {
  if (entry.type === "message" && !entry.binary)
    return (
      <>
        <pre className="event-full selectable">{reindented(entry.text ?? "")}</pre>
        {entry.cut && <div className="muted">{t("Showing the first {shown} of {size}.", { shown: formatSize(cutBytes), size: formatSize(entry.size) })}</div>}
      </>
    );
  if (entry.type === "message") return <div className="selectable">{t("The first bytes of {size}, in hex: {head}", { size: formatSize(entry.size), head: entry.head ?? "" })}</div>;
  if ((entry.type === "connected" || entry.type === "error") && entry.status !== undefined) return <Headers status={entry.status} headers={entry.headers ?? []} />;
  return <div className="selectable">{summary(entry)}</div>;
}

export function LogRow({ entry, open, toggle }: { entry: SocketEntry; open: boolean; toggle: () => void }) {
  const direction = entry.type === "message" ? (entry.out ? "↑" : "↓") : icons[entry.type];
  const refused = entry.type === "error" && (entry.status === 401 || entry.status === 403);
  return (
    <div className={`event-entry socket-${entry.type}${entry.type === "message" ? (entry.out ? " out" : " in") : ""}`}>
      <button type="button" className="socket-row" data-testid="socket-row" aria-expanded={open} onClick={toggle}>
        <span className="muted">{clockTimeMs(entry.at)}</span>
        <span className="socket-icon" aria-label={entry.type === "message" ? (entry.out ? t("Sent") : t("Received")) : undefined}>
          {direction}
        </span>
        <span className={entry.type === "error" ? "event-data error-text" : "event-data"}>
          {summary(entry)}
          {refused && <span className="muted"> {t("The server did not take the credentials, or none were sent: set them on the Auth tab or in a header.")}</span>}
        </span>
        <span className="muted">{entry.type === "message" ? formatSize(entry.size) : ""}</span>
      </button>
      {open && (
        <div className="event-details" data-testid="socket-details">
          <Details entry={entry} />
        </div>
      )}
    </div>
  );
}
