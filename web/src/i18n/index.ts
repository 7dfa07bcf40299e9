export { t, translate, deferText, setUiLanguage, loadLanguage, loadLanguages, languageReady, uiLanguage, dateLocale, localeNumber, LocaleNumber, type Language, type TextArgs } from "./translate";
export { formatSize, formatDuration, dayLabel, clockTime, clockTimeMs, formatPercent, dateTimeLong, dateTimeShort } from "./format";
export type { Dictionary, Entry } from "./dictionary";
export { editorPhrases, editorPhraseTable } from "./editorPhrases";
