// One console entry: a request with its details when opened, a script's line or error.
import { useState } from "react";
import { clockTimeMs, formatDuration, formatSize, t } from "../../i18n";
import { placeLabel } from "../../scripts";
import { ConnectionLog, TimingRows } from "../../ui/timings";
import type { ConsoleEntry, ErrorEntry, LogEntry, RequestEntry } from "../../stores/console";
import { sourceLabel, summaryText } from "./filter";
import { ResponseBody } from "./ResponseBody";

const levelIcons: Record<string, string> = { error: "⨯", warn: "⚠", info: "ℹ" };

function statusClass(status: number): string {
  return status >= 500 ? "status-5" : status >= 400 ? "status-4" : status >= 300 ? "status-3" : "status-2";
}

function RequestDetails({ entry }: { entry: RequestEntry }) {
  const meta = entry.meta;
  const body = entry.request.body;
  return (
    <div className="console-details" data-testid="console-details">
      <h4>{t("Request")}</h4>
      <div className="console-mono">
        {entry.request.method} {entry.request.url}
      </div>
      {(entry.head ?? []).map((line, index) => (
        <div key={index} className="console-mono">
          {line}
        </div>
      ))}
      {!entry.head?.length &&
        entry.request.headers.map((header, index) => (
          <div key={index} className="console-mono">
            {header.key}: {header.value}
          </div>
        ))}
      {body.kind === "text" && (
        <pre className="console-body">
          {body.text}
          {body.size !== undefined && <div className="console-note">{t("Showing the first {shown} of {size}.", { shown: formatSize(new TextEncoder().encode(body.text).length), size: formatSize(body.size) })}</div>}
        </pre>
      )}
      {body.kind === "file" && <div>{t("The body is the file {path}", { path: body.path })}</div>}
      {body.kind === "multipart" &&
        body.parts.map((part, index) => (
          <div key={index} className="console-mono">
            {part.name}: {part.filePath ? t("file {path}", { path: part.filePath }) : part.value}
          </div>
        ))}
      {entry.state === "done" && meta && (
        <>
          <h4>{t("Response")}</h4>
          <div className="console-mono">
            HTTP/{meta.httpVersion} {meta.status} {meta.statusText}
          </div>
          {meta.remoteAddress && <div>{t("Remote address {address}", { address: meta.remoteAddress })}</div>}
          {meta.redirects > 0 && meta.url !== entry.request.url && <div className="console-mono">{meta.url}</div>}
          {meta.headers.map(([name, value], index) => (
            <div key={index} className="console-mono">
              {name}: {value}
            </div>
          ))}
          <ResponseBody meta={meta} />
          {meta.timings && <TimingRows timings={meta.timings} />}
        </>
      )}
      {entry.state === "error" && entry.error && (
        <>
          <h4>{entry.error.kind === "cancelled" ? t("Request cancelled") : t("The request failed")}</h4>
          {entry.error.kind !== "cancelled" && <div>{entry.error.message}</div>}
          {entry.error.log.length > 0 && <ConnectionLog log={entry.error.log} truncated={false} />}
          {entry.error.timings && <TimingRows timings={entry.error.timings} />}
        </>
      )}
    </div>
  );
}

function RequestRow({ entry }: { entry: RequestEntry }) {
  const [open, setOpen] = useState(false);
  const meta = entry.meta;
  const cancelled = entry.error?.kind === "cancelled";
  return (
    <div className={`console-entry console-request state-${entry.state}`} data-testid="console-entry">
      <button type="button" className="console-line" aria-expanded={open} onClick={() => setOpen(!open)}>
        <span className="console-time">{clockTimeMs(entry.at)}</span>
        <span className="console-method">{entry.request.method.slice(0, 6)}</span>
        <span className="console-url">{entry.request.url}</span>
        {entry.state === "sending" && <span className="console-spinner" aria-label={t("Sending")} />}
        {entry.state === "done" && meta && <span className={`console-status ${statusClass(meta.status)}`}>{meta.status}</span>}
        {entry.state === "error" && !cancelled && <span className="console-reason">{summaryText(entry)}</span>}
        {entry.state === "error" && <span className="console-pill">{cancelled ? t("Cancelled") : t("Error")}</span>}
        {meta && <span className="console-meta">{formatDuration(meta.timings?.total)}</span>}
        {meta && <span className="console-meta">{formatSize(meta.bodySize)}</span>}
        <span className="console-source">{sourceLabel(entry.from)}</span>
      </button>
      {open && <RequestDetails entry={entry} />}
    </div>
  );
}

function ScriptRow({ entry }: { entry: LogEntry | ErrorEntry }) {
  const level = entry.type === "error" ? "error" : entry.line.level;
  const place = entry.type === "error" ? placeLabel(entry.error.event, entry.error.source) : placeLabel(entry.line.event, entry.line.source);
  const text = entry.type === "log" ? (entry.line.notice ? summaryText(entry) : entry.line.text) : summaryText(entry);
  return (
    <div className={`console-entry console-log level-${level}`} data-testid="console-entry">
      <div className="console-line">
        <span className="console-time">{clockTimeMs(entry.at)}</span>
        <span className="console-level" aria-hidden="true">
          {levelIcons[level] ?? ""}
        </span>
        <span className="console-text">{text}</span>
        <span className="console-place">{place}</span>
        <span className="console-source">{sourceLabel(entry.from)}</span>
      </div>
    </div>
  );
}

export function EntryRow({ entry }: { entry: ConsoleEntry }) {
  return entry.type === "request" ? <RequestRow entry={entry} /> : <ScriptRow entry={entry} />;
}
