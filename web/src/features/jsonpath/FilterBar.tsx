// The JSONPath bar above a JSON body: asks the worker 180 ms after the last change
// and hands the matches to the body view; the previous result stays until then.
import { useEffect, useRef, useState } from "react";
import { t } from "../../i18n";
import { patchTab, type RequestTab } from "../../stores/tabs";
import type { BodyFilterProps, ResponseToolProps } from "../../ui/feature";
import { filterJson } from "./client";
import type { FilterAnswer } from "./types";

export const FILTER_PAUSE_MS = 180;

const setFilter = (tab: RequestTab, jsonFilter: string | null) => patchTab(tab.id, { jsonFilter } as Partial<RequestTab>);

function statusText(answer: FilterAnswer): string {
  if (answer.ok) return t("{count} match|{count} matches", { count: answer.count });
  if (answer.error === "path") return t("The expression has an error near position {pos}", { pos: answer.pos + 1 });
  if (answer.error === "json") return t("The body is not valid JSON");
  return t("Cannot filter: {error}", { error: answer.message });
}

export function FilterBar({ tab, bodyKey, text, onFiltered }: BodyFilterProps) {
  const query = tab.jsonFilter ?? "";
  const [answer, setAnswer] = useState<FilterAnswer | null>(null);
  const asked = useRef(0);
  const idle = !query.trim() || text === null;
  useEffect(() => {
    const number = ++asked.current;
    if (idle) {
      setAnswer(null);
      onFiltered(null);
      return;
    }
    const timer = setTimeout(() => {
      void filterJson(bodyKey, text, query).then((found) => {
        if (number !== asked.current) return;
        setAnswer(found);
        if (found.ok) onFiltered(found.text);
      });
    }, FILTER_PAUSE_MS);
    return () => clearTimeout(timer);
  }, [idle, bodyKey, text, query, onFiltered]);
  useEffect(() => () => onFiltered(null), [onFiltered]);
  return (
    <div className="jsonpath-bar" data-testid="jsonpath-bar">
      <label htmlFor={`jsonpath-${tab.id}`}>{t("JSONPath")}</label>
      <input
        id={`jsonpath-${tab.id}`}
        autoFocus
        spellCheck={false}
        value={query}
        placeholder="$.data[*].id   $..email   $.items[?(@.price < 10)]"
        data-testid="jsonpath-input"
        onChange={(event) => setFilter(tab, event.target.value)}
        onKeyDown={(event) => {
          if (event.key !== "Escape") return;
          event.preventDefault();
          setFilter(tab, null);
        }}
      />
      {answer && !idle && (
        <span className={answer.ok ? "muted" : "error-text"} data-testid="jsonpath-status">
          {statusText(answer)}
        </span>
      )}
      <button type="button" className="icon-button" title={t("Close the filter")} aria-label={t("Close the filter")} data-testid="jsonpath-close" onClick={() => setFilter(tab, null)}>
        ×
      </button>
    </div>
  );
}

// The body toolbar's button, for JSON bodies: opens and closes the bar.
export function FilterButton({ tab, meta }: ResponseToolProps) {
  if (meta.bodyKind !== "json") return null;
  const open = tab.jsonFilter != null;
  return (
    <button type="button" aria-pressed={open} data-testid="jsonpath-toggle" onClick={() => setFilter(tab, open ? null : "")}>
      {t("Filter with JSONPath")}
    </button>
  );
}
