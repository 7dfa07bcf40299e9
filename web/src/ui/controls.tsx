// Small form controls shared by the settings pages and the dialogs.
import type { ReactNode } from "react";
import { t } from "../i18n";

export function Row({ label, children, hint }: { label: ReactNode; children: ReactNode; hint?: ReactNode }) {
  return (
    <div className="setting-row">
      <div className="setting-label">{label}</div>
      <div className="setting-control">
        {children}
        {hint && <div className="setting-hint">{hint}</div>}
      </div>
    </div>
  );
}

export function Switch({ checked, onChange, label, disabled = false, testId }: { checked: boolean; onChange: (checked: boolean) => void; label: ReactNode; disabled?: boolean; testId?: string }) {
  return (
    <label className="switch">
      <input type="checkbox" role="switch" checked={checked} disabled={disabled} data-testid={testId} onChange={(event) => onChange(event.target.checked)} />
      <span className="switch-track" aria-hidden="true" />
      <span>{label}</span>
    </label>
  );
}

export interface Choice<T extends string | number> {
  value: T;
  label: string;
  title?: string;
}

// One choice of a few, as a row of buttons.
export function Segmented<T extends string | number>({ value, choices, onChange, label, testId }: { value: T; choices: Choice<T>[]; onChange: (value: T) => void; label: string; testId?: string }) {
  return (
    <div className="segmented" role="radiogroup" aria-label={label} data-testid={testId}>
      {choices.map((choice) => (
        <button key={String(choice.value)} type="button" role="radio" aria-checked={choice.value === value} title={choice.title} className={choice.value === value ? "selected" : ""} onClick={() => onChange(choice.value)}>
          {choice.label}
        </button>
      ))}
    </div>
  );
}

// The last part of a path, after a slash or a backslash.
export const fileName = (path: string) => path.split(/[\\/]/).pop() ?? path;

export function FileButton({ path, placeholder, onPick, onClear, label }: { path: string; placeholder: string; onPick: () => void; onClear?: () => void; label: string }) {
  return (
    <div className="file-button">
      <button type="button" title={path || undefined} aria-label={label} onClick={onPick}>
        {path ? fileName(path) : placeholder}
      </button>
      {path && onClear && (
        <button type="button" className="link" onClick={onClear}>
          {t("Clear")}
        </button>
      )}
    </div>
  );
}
