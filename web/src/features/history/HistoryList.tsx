// The sidebar's history section: the entries of each day, newest first, with a filter.
import { useEffect, type MouseEvent } from "react";
import type { HistoryEntry } from "../../core/contract";
import { clockTime, dateTimeShort, formatDuration, t, translate } from "../../i18n";
import { shortMethod } from "../../stores/tabs";
import { useUi, type MenuItem } from "../../stores/ui";
import { copyText } from "../../ui/clipboard";
import { filterEntries, groupByDay, withoutScheme } from "./listing";
import { openHistoryEntry } from "./openEntry";
import { useHistory } from "./store";
import { statusClass } from "./status";
import "./history.css";

// Items other features add to an entry's menu ("Compare with the open response").
export type EntryMenuItems = (entry: HistoryEntry) => MenuItem[];

function entryMenu(event: MouseEvent, entry: HistoryEntry, extra: EntryMenuItems) {
  event.preventDefault();
  useUi.getState().openMenu(event, [
    { label: translate("Open in a new tab"), onSelect: () => void openHistoryEntry(entry.id, { newTab: true }) },
    {
      label: translate("Copy URL"),
      onSelect: () => void copyText(entry.url).then(() => useUi.getState().toast(translate("URL copied"), "success"), () => {}),
    },
    ...extra(entry),
    { separator: true },
    { label: translate("Delete"), danger: true, onSelect: () => void useHistory.getState().remove(entry.id) },
  ]);
}

function StatusLine({ entry }: { entry: HistoryEntry }) {
  if (entry.error !== null) return <span className="status-text status-error">{t("Error")}</span>;
  if (entry.status === null) return <span className="status-text">—</span>;
  return <span className={`status-text ${statusClass(entry.status)}`}>{entry.status}</span>;
}

function EntryRow({ entry, extra }: { entry: HistoryEntry; extra: EntryMenuItems }) {
  const address = withoutScheme(entry.url);
  return (
    <li>
      <button
        type="button"
        className="history-row"
        data-testid="history-row"
        title={`${entry.method} ${entry.url}\n${dateTimeShort(entry.createdAt)}`}
        onClick={() => void openHistoryEntry(entry.id)}
        onContextMenu={(event) => entryMenu(event, entry, extra)}
      >
        <span className="history-line">
          <span className={`method method-${entry.method.toLowerCase()}`}>{shortMethod(entry.method)}</span>
          <span className="history-name">{entry.name || address}</span>
        </span>
        <span className="history-line muted">
          <StatusLine entry={entry} />
          {entry.durationMs !== null && <span>{formatDuration(entry.durationMs)}</span>}
          <span>{clockTime(entry.createdAt)}</span>
          {entry.name && <span className="history-url">{address}</span>}
        </span>
      </button>
    </li>
  );
}

function HistoryHead({ empty }: { empty: boolean }) {
  const filter = useHistory((s) => s.filter);
  return (
    <>
      <header className="panel-head">
        <h2>{t("History")}</h2>
        <button type="button" title={t("Clear history")} aria-label={t("Clear history")} data-testid="history-clear" disabled={empty} onClick={() => void useHistory.getState().clear()}>
          ⌫
        </button>
      </header>
      <input
        className="history-filter"
        type="search"
        value={filter}
        placeholder={t("Filter by URL, method or status")}
        aria-label={t("Filter by URL, method or status")}
        data-testid="history-filter"
        disabled={empty && filter === ""}
        onChange={(event) => useHistory.getState().setFilter(event.target.value)}
      />
    </>
  );
}

export function makeHistoryList(extra: EntryMenuItems) {
  return function HistoryList() {
    const version = useUi((s) => s.historyVersion);
    const { entries, filter, loadedFor } = useHistory((s) => ({ entries: s.entries, filter: s.filter, loadedFor: s.loadedFor }));
    useEffect(() => {
      if (loadedFor !== version) void useHistory.getState().load(version);
    }, [version, loadedFor]);
    const groups = groupByDay(filterEntries(entries, filter));
    return (
      <div className="history-panel" data-testid="history-panel">
        <HistoryHead empty={entries.length === 0} />
        {entries.length === 0 && <p className="muted history-empty">{t("Every request you send is saved here, with its response.")}</p>}
        <div className="history-days">
          {groups.map((group) => (
            <section key={group.label} aria-label={group.label}>
              <h3 className="history-day">{group.label}</h3>
              <ul>
                {group.entries.map((entry) => (
                  <EntryRow key={entry.id} entry={entry} extra={extra} />
                ))}
              </ul>
            </section>
          ))}
        </div>
      </div>
    );
  };
}
