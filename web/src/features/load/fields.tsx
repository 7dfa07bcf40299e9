// Number fields of the load editor: plain numbers, and times with a unit.
import { useState } from "react";
import { t } from "../../i18n";

export interface NumberFieldProps {
  label: string;
  value: number;
  min?: number;
  max?: number;
  step?: number;
  disabled?: boolean;
  testId: string;
  onChange: (value: number) => void;
}

// Only finite numbers reach the settings; a field left blank keeps the last one.
export function NumberField({ label, value, min, max, step = 1, disabled, testId, onChange }: NumberFieldProps) {
  return (
    <input
      type="number"
      aria-label={label}
      data-testid={testId}
      value={Number.isFinite(value) ? value : ""}
      min={min}
      max={max}
      step={step}
      disabled={disabled}
      onChange={(event) => {
        const next = event.target.value === "" ? Number.NaN : Number(event.target.value);
        if (Number.isFinite(next)) onChange(next);
      }}
    />
  );
}

export type TimeUnit = "s" | "min" | "h";
const unitSeconds: Record<TimeUnit, number> = { s: 1, min: 60, h: 3600 };

export function firstUnit(seconds: number): TimeUnit {
  if (seconds > 0 && seconds % 3600 === 0) return "h";
  if (seconds > 0 && seconds % 60 === 0) return "min";
  return "s";
}

export const inUnit = (seconds: number, unit: TimeUnit) => Math.round((seconds / unitSeconds[unit]) * 100) / 100;

export function TimeField({ label, seconds, max, disabled, testId, onChange }: { label: string; seconds: number; max: number; disabled?: boolean; testId: string; onChange: (seconds: number) => void }) {
  const [unit, setUnit] = useState<TimeUnit>(() => firstUnit(seconds));
  const shown = inUnit(seconds, unit);
  return (
    <span className="load-time">
      <NumberField label={label} value={shown} min={0} max={max / unitSeconds[unit]} step={unit === "s" ? 1 : 0.5} disabled={disabled} testId={testId} onChange={(value) => onChange(value * unitSeconds[unit])} />
      <select
        aria-label={t("Unit of {name}", { name: label })}
        data-testid={`${testId}-unit`}
        value={unit}
        disabled={disabled}
        onChange={(event) => {
          const next = event.target.value as TimeUnit;
          setUnit(next);
          onChange(shown * unitSeconds[next]);
        }}
      >
        <option value="s">{t("unit::s")}</option>
        <option value="min">{t("unit::min")}</option>
        <option value="h">{t("unit::h")}</option>
      </select>
    </span>
  );
}
