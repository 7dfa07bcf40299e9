// The requests of a run, each with a check box, and one box for all of them.
import { localeNumber, t } from "../../i18n";
import type { RunItem } from "../../runs";

interface Props {
  items: RunItem[];
  skipped: Record<string, true>;
  disabled: boolean;
  onChange(skipped: Record<string, true>): void;
}

export function RequestChoice({ items, skipped, disabled, onChange }: Props) {
  const selected = items.filter((item) => !skipped[item.id]).length;
  const all = selected === items.length && items.length > 0;
  const toggleAll = () => onChange(all ? Object.fromEntries(items.map((item) => [item.id, true as const])) : {});
  const toggle = (id: string) => {
    const next = { ...skipped };
    if (next[id]) delete next[id];
    else next[id] = true;
    onChange(next);
  };
  return (
    <div className="run-requests" data-testid="run-requests">
      <label className="run-requests-head">
        <input
          type="checkbox"
          checked={all}
          disabled={disabled || items.length === 0}
          ref={(box) => {
            if (box) box.indeterminate = selected > 0 && !all;
          }}
          onChange={toggleAll}
        />
        {t("Requests")} <span data-testid="run-requests-count">{`${localeNumber(selected)}/${localeNumber(items.length)}`}</span>
      </label>
      {items.length === 0 && <p className="run-empty">{t("There are no requests here.")}</p>}
      {items.map((item) => (
        <label key={item.id} className="run-request">
          <input type="checkbox" checked={!skipped[item.id]} disabled={disabled} onChange={() => toggle(item.id)} />
          <span className="run-step-method">{item.method}</span>
          <span className="run-step-name">{item.name}</span>
          <span className="run-step-location">{item.location}</span>
        </label>
      ))}
    </div>
  );
}
