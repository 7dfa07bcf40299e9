// How variable values show in hover cards and notes when they are secret.
import type { ResolvedVariable } from "../../variables";

// A secret as bullets as long as its value, 6 to 24.
export const maskedPreview = (value: string) => "•".repeat(Math.min(24, Math.max(6, [...value].length)));

// A hidden value in a note: bullets when secret, else its first 59 characters and "…" past 60.
export function maskedHidden(variable: ResolvedVariable): string {
  if (variable.secret) return "••••••";
  return variable.value.length > 60 ? `${variable.value.slice(0, 59)}…` : variable.value;
}
