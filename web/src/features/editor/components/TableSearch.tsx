// The search of a key-value table: mod+F focuses it (unless the palette or a dialog is open), Escape clears it.
import { useEffect, useRef } from "react";
import { t } from "../../../i18n";
import { useUi } from "../../../stores/ui";

const overlayOpen = () => {
  const ui = useUi.getState();
  return ui.confirm !== null || ui.prompt !== null || Object.values(ui.dialogs ?? {}).some((value) => value !== null && value !== undefined && value !== false) || document.querySelector("[role=dialog]") !== null;
};

export function TableSearch({ query, total, shown, onQuery }: { query: string | null; total: number; shown: number; onQuery: (query: string | null) => void }) {
  const field = useRef<HTMLInputElement>(null);
  useEffect(() => {
    const focus = (event: KeyboardEvent) => {
      if ((event.ctrlKey || event.metaKey) && event.code === "KeyF" && !event.shiftKey && !overlayOpen()) {
        if (document.activeElement?.closest(".cm-editor")) return;
        event.preventDefault();
        if (query === null) onQuery("");
        requestAnimationFrame(() => field.current?.focus());
      }
    };
    window.addEventListener("keydown", focus);
    return () => window.removeEventListener("keydown", focus);
  }, [query, onQuery]);
  if (query === null)
    return (
      <button type="button" className="link" data-testid="kv-search-toggle" onClick={() => onQuery("")}>
        {t("Search")}
      </button>
    );
  return (
    <div className="kv-search">
      <input
        ref={field}
        autoFocus
        data-testid="kv-search"
        aria-label={t("Search by name or value")}
        placeholder={t("Search by name or value")}
        value={query}
        onChange={(event) => onQuery(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === "Escape") onQuery(null);
        }}
      />
      {query.trim() !== "" && <span className="kv-count" data-testid="kv-search-count">{t("{shown} of {total}", { shown, total })}</span>}
      <button type="button" className="link" onClick={() => onQuery(null)}>
        {t("Clear")}
      </button>
    </div>
  );
}
