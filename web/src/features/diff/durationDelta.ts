// How this answer's time compares with the other's.
import type { Timings } from "../../core/contract";
import { formatDuration, translate } from "../../i18n";
import { timingPhases } from "../../ui/timings";

export interface DurationDelta {
  text: string;
  kind: "same" | "slower" | "faster";
}

const ratioText = (ratio: number) => (ratio < 1 ? ratio.toFixed(2) : ratio.toFixed(1));

export function durationDelta(other: number, mine: number): DurationDelta {
  const difference = mine - other;
  if (Math.abs(difference) < 1 || Math.abs(difference) < other * 0.05) return { text: translate("about the same"), kind: "same" };
  const sign = difference > 0 ? "+" : "−";
  const ratio = other > 0 ? mine / other : Infinity;
  const shownRatio = Number.isFinite(ratio) && (ratio >= 1.5 || ratio <= 1 / 1.5) ? ` · ×${ratioText(ratio)}` : "";
  return { text: `${sign}${formatDuration(Math.abs(difference))}${shownRatio}`, kind: difference > 0 ? "slower" : "faster" };
}

const phaseTime = (ms: number) => (ms === 0 ? translate("{time} ms", { time: "0" }) : formatDuration(ms));

// The delta's tooltip: each phase above 0 on either side, the other time, then this one.
export function phaseChanges(other: Timings | null, mine: Timings): string {
  const of = (timings: Timings | null, key: keyof Timings) => Number(timings?.[key] ?? 0) || 0;
  return timingPhases
    .filter(([key]) => of(other, key) > 0 || of(mine, key) > 0)
    .map(([key, label]) => `${translate(label)}: ${phaseTime(of(other, key))} → ${phaseTime(of(mine, key))}`)
    .join("\n");
}
