// The console panel below the workspace: filters, search and the list of entries.
import { useEffect, useLayoutEffect, useMemo, useRef } from "react";
import { t } from "../../i18n";
import { isProblem, useConsole, type ConsoleFilter } from "../../stores/console";
import { useSettings } from "../../stores/settings";
import { EntryRow } from "./EntryRow";
import { visibleEntries } from "./filter";
import "./console.css";

const filters: { id: ConsoleFilter; label: string }[] = [
  { id: "all", label: "All" },
  { id: "requests", label: "Requests" },
  { id: "logs", label: "Logs" },
  { id: "errors", label: "Errors" },
];

function FilterTabs({ filter, problems }: { filter: ConsoleFilter; problems: number }) {
  return (
    <div className="console-filters" role="tablist" aria-label={t("Console")}>
      {filters.map(({ id, label }) => (
        <button key={id} type="button" role="tab" aria-selected={filter === id} data-testid={`console-filter-${id}`} className={filter === id ? "selected" : ""} onClick={() => useConsole.getState().setView({ filter: id })}>
          {t(label)}
          {id === "errors" && problems > 0 && <span className="console-count">{problems}</span>}
        </button>
      ))}
    </div>
  );
}

function Search({ query, shown, total }: { query: string; shown: number; total: number }) {
  return (
    <div className="console-search">
      <input
        type="search"
        value={query}
        placeholder={t("Filter by URL, status or text")}
        aria-label={t("Filter by URL, status or text")}
        data-testid="console-search"
        onChange={(event) => useConsole.getState().setView({ query: event.target.value })}
        onKeyDown={(event) => {
          if (event.key === "Escape" && query !== "") {
            event.stopPropagation();
            useConsole.getState().setView({ query: "" });
          }
        }}
      />
      {query !== "" && (
        <>
          <span className="console-shown" data-testid="console-shown">
            {t("{shown} of {total}", { shown, total })}
          </span>
          <button type="button" className="console-icon" title={t("Clear")} aria-label={t("Clear")} onClick={() => useConsole.getState().setView({ query: "" })}>
            ×
          </button>
        </>
      )}
    </div>
  );
}

// Keeps the list at its end while the user is within 24 pixels of it.
function useFollowEnd(count: number) {
  const list = useRef<HTMLDivElement>(null);
  const atEnd = useRef(true);
  useLayoutEffect(() => {
    const element = list.current;
    if (element && atEnd.current) element.scrollTop = element.scrollHeight;
  }, [count]);
  const onScroll = () => {
    const element = list.current;
    if (element) atEnd.current = element.scrollHeight - element.scrollTop - element.clientHeight <= 24;
  };
  return { list, onScroll };
}

export function ConsolePanel() {
  const open = useSettings((state) => state.consoleOpen);
  const height = useSettings((state) => state.consoleHeight);
  const { entries, filter, query } = useConsole((state) => ({ entries: state.entries, filter: state.filter, query: state.query }));
  const shown = useMemo(() => visibleEntries(entries, filter, query), [entries, filter, query]);
  const problems = useMemo(() => entries.filter(isProblem).length, [entries]);
  const { list, onScroll } = useFollowEnd(shown.length);
  useEffect(() => {
    if (open) useConsole.getState().seen();
  }, [open]);
  if (!open) return null;
  return (
    <section className="console-panel" style={{ height }} aria-label={t("Console")} data-testid="console-panel">
      <div className="console-bar">
        <strong>{t("Console")}</strong>
        <FilterTabs filter={filter} problems={problems} />
        <Search query={query} shown={shown.length} total={entries.length} />
        <span className="console-spacer" />
        <button type="button" className="console-icon" title={t("Clear the console")} aria-label={t("Clear the console")} disabled={entries.length === 0} onClick={() => useConsole.getState().clear()}>
          ⌫
        </button>
        <button type="button" className="console-icon" title={t("Close the console")} aria-label={t("Close the console")} onClick={() => useSettings.getState().update({ consoleOpen: false })}>
          ×
        </button>
      </div>
      <div className="console-list" ref={list} onScroll={onScroll} data-testid="console-list">
        {shown.length === 0 ? (
          <div className="console-empty">{entries.length > 0 ? t("Nothing matches the filter.") : t("Requests you send and what scripts print show up here.")}</div>
        ) : (
          shown.map((entry) => <EntryRow key={entry.id} entry={entry} />)
        )}
      </div>
    </section>
  );
}
