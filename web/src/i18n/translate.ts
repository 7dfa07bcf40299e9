// Every visible text of the page goes through `translate` (`t`): the English
// text is the key, with an optional "context::" prefix and "singular|plural" forms.
import type { Dictionary } from "./dictionary";
import { englishPlural, russianPlural } from "./plural";

export type Language = "en" | "ru";
export type TextArgs = Record<string, string | number | LocaleNumber | null | undefined>;

// One number format per locale: making one costs far more than formatting with it,
// and lists format numbers in every row they draw.
const numberFormats = new Map<string, Intl.NumberFormat>();

function numberFormat(locale: string): Intl.NumberFormat {
  let format = numberFormats.get(locale);
  if (!format) numberFormats.set(locale, (format = new Intl.NumberFormat(locale)));
  return format;
}

// A number argument written in the interface's locale ("10,000", "10 000"); as the
// `count` argument it still picks the plural form.
export class LocaleNumber {
  constructor(readonly value: number) {}

  toString(): string {
    return numberFormat(dateLocale()).format(this.value);
  }
}

export const localeNumber = (value: number) => new LocaleNumber(value);

const loaders: Record<Exclude<Language, "en">, () => Promise<Dictionary>> = { ru: () => import("./russian").then((module) => module.russian) };
const dictionaries: Partial<Record<Language, Dictionary>> = {};
let current: Language = "en";

const placeholder = /\{([A-Za-z0-9_]+)\}/g;

function fill(text: string, args?: TextArgs): string {
  if (!args) return text;
  return text.replace(placeholder, (whole, name: string) => (name in args ? String(args[name]) : whole));
}

function english(key: string, count: number): string {
  const context = key.indexOf("::");
  const text = context >= 0 ? key.slice(context + 2) : key;
  const bar = text.indexOf("|");
  if (bar < 0) return text;
  return englishPlural(count) === "one" ? text.slice(0, bar) : text.slice(bar + 1);
}

export function translate(key: string, args?: TextArgs): string {
  const count = args?.count instanceof LocaleNumber ? args.count.value : typeof args?.count === "number" ? args.count : 0;
  const entry = dictionaries[current]?.[key];
  if (typeof entry === "string") return fill(entry, args);
  if (entry) return fill(entry[russianPlural(count)] ?? entry.other ?? english(key, count), args);
  return fill(english(key, count), args);
}

export const t = translate;

// Marks a text kept in a table built before a language is chosen; shown through `t`.
export const deferText = (key: string): string => key;

// Whether a language's texts are here: English always, another once `loadLanguage` has read them.
export const languageReady = (lang: string): boolean => lang === "en" || lang in dictionaries;

export async function loadLanguage(lang: string): Promise<void> {
  if (languageReady(lang) || !(lang in loaders)) return;
  dictionaries[lang as keyof typeof loaders] = await loaders[lang as keyof typeof loaders]();
}

// Every language the page has, for the settings where one is chosen.
export const loadLanguages = (): Promise<void> => Promise.all(Object.keys(loaders).map(loadLanguage)).then(() => undefined);

// A language whose texts are not loaded yet shows as English.
export function setUiLanguage(lang: string): void {
  current = lang !== "en" && languageReady(lang) ? (lang as Language) : "en";
  document.documentElement.setAttribute("lang", current);
}

export const uiLanguage = (): Language => current;
export const dateLocale = (): string => (current === "ru" ? "ru-RU" : "en-GB");
