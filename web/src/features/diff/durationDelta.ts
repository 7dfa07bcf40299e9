// How this answer's time compares with the other's.
import { formatDuration, translate } from "../../i18n";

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
