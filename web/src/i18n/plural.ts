// Plural categories of the CLDR rules for the two languages.
export type PluralForm = "one" | "few" | "many" | "other";

export function russianPlural(count: number): PluralForm {
  if (!Number.isInteger(count)) return "other";
  const n = Math.abs(count);
  const last = n % 10;
  const lastTwo = n % 100;
  if (last === 1 && lastTwo !== 11) return "one";
  if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14)) return "few";
  return "many";
}

export const englishPlural = (count: number): PluralForm => (count === 1 ? "one" : "other");
