// The Russian dictionary, merged from topic sections: the shared ones in i18n/ru/ and
// each feature's own features/<name>/ru.ts. A chunk of its own, loaded when chosen.
import { mergeSections, type Dictionary } from "./dictionary";

export const russianSections = import.meta.glob<Dictionary>(["./ru/*.ts", "../features/*/ru.ts"], {
  eager: true,
  import: "default",
});

export const russian = mergeSections(russianSections).dictionary;
