// The timing bars: each starts where the earlier phases end and is as wide as its share.
import type { Timings } from "../../core/contract";
import { deferText } from "../../i18n";

export interface Phase {
  label: string;
  value: number;
  // Percent of the track.
  left: number;
  width: number;
  // At least 2 pixels for a phase above 0.
  minPixels: number;
}

// The phases in the order they happen, with their labels (text keys).
export const timingPhases: [keyof Timings, string][] = [
  ["redirect", deferText("Redirects")],
  ["dns", deferText("DNS lookup")],
  ["tcp", deferText("TCP connect")],
  ["tls", deferText("TLS handshake")],
  ["wait", deferText("Waiting (TTFB)")],
  ["download", deferText("Download")],
];

export function timelinePhases(timings: Timings): Phase[] {
  const total = Math.max(timings.total, 0.001);
  let before = 0;
  const rows: Phase[] = [];
  for (const [key, label] of timingPhases) {
    const value = timings[key] ?? 0;
    if (key === "redirect" && !(value > 0)) continue;
    const left = Math.min(100, (before / total) * 100);
    rows.push({ label, value, left, width: Math.min(100 - left, (value / total) * 100), minPixels: value > 0 ? 2 : 0 });
    before += value;
  }
  return rows;
}
