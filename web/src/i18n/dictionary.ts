// A dictionary is merged from topic sections; each key occurs once.
import type { PluralForm } from "./plural";

export type Entry = string | Partial<Record<PluralForm, string>>;
export type Dictionary = Record<string, Entry>;

export function mergeSections(sections: Record<string, Dictionary>): { dictionary: Dictionary; duplicates: string[] } {
  const dictionary: Dictionary = {};
  const duplicates: string[] = [];
  for (const [section, entries] of Object.entries(sections)) {
    for (const [key, entry] of Object.entries(entries)) {
      if (key in dictionary) duplicates.push(`${key} (${section})`);
      dictionary[key] = entry;
    }
  }
  return { dictionary, duplicates };
}
