// The search field of a live list, with its clear button; Escape clears it too.
import { t } from "../../i18n";

export function SearchField({ value, onChange, placeholder, testId }: { value: string; onChange: (value: string) => void; placeholder: string; testId?: string }) {
  return (
    <span className="live-search">
      <input
        type="search"
        value={value}
        placeholder={placeholder}
        aria-label={placeholder}
        data-testid={testId}
        onChange={(event) => onChange(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === "Escape" && value !== "") {
            event.stopPropagation();
            onChange("");
          }
        }}
      />
      {value !== "" && (
        <button type="button" className="live-clear" title={t("Clear")} aria-label={t("Clear")} onClick={() => onChange("")}>
          ×
        </button>
      )}
    </span>
  );
}
