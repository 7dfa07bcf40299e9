// Sizes, durations, days and clock times in the interface's language.
import { dateLocale, translate, uiLanguage } from "./translate";

const missing = "—";

// Russian writes a decimal comma.
function decimal(text: string): string {
  return uiLanguage() === "ru" ? text.replace(".", ",") : text;
}

const isNumber = (value: unknown): value is number => typeof value === "number" && !Number.isNaN(value);

export function formatSize(bytes: unknown): string {
  if (!isNumber(bytes)) return missing;
  if (bytes < 1024) return translate("{size} B", { size: String(Math.round(bytes)) });
  const units = ["KB", "MB", "GB"];
  let value = bytes / 1024;
  let unit = 0;
  while (value >= 1024 && unit < units.length - 1) {
    value /= 1024;
    unit += 1;
  }
  const digits = value < 10 ? 2 : value < 100 ? 1 : 0;
  return translate(`{size} ${units[unit]}`, { size: decimal(value.toFixed(digits)) });
}

export function formatDuration(ms: unknown): string {
  if (!isNumber(ms)) return missing;
  if (ms < 1000) {
    const digits = ms < 1 ? 2 : ms < 10 ? 1 : 0;
    return translate("{time} ms", { time: decimal(ms.toFixed(digits)) });
  }
  if (ms < 60000) return translate("{time} s", { time: decimal((ms / 1000).toFixed(ms < 10000 ? 2 : 1)) });
  const minutes = Math.floor(ms / 60000);
  return translate("{min} min {sec} s", { min: minutes, sec: Math.round((ms - minutes * 60000) / 1000) });
}

const startOfDay = (time: Date) => new Date(time.getFullYear(), time.getMonth(), time.getDate()).getTime();

export function dayLabel(time: number | Date, now: Date = new Date()): string {
  const date = new Date(time);
  const days = Math.round((startOfDay(now) - startOfDay(date)) / 86400000);
  if (days === 0) return translate("Today");
  if (days === 1) return translate("Yesterday");
  const options: Intl.DateTimeFormatOptions = { weekday: "short", day: "numeric", month: "short" };
  if (days > 300) options.year = "numeric";
  return date.toLocaleDateString(dateLocale(), options);
}

export function clockTime(time: number | Date): string {
  return new Date(time).toLocaleTimeString(dateLocale(), { hour: "2-digit", minute: "2-digit", hour12: false });
}

export function clockTimeMs(time: number | Date): string {
  const date = new Date(time);
  const clock = date.toLocaleTimeString(dateLocale(), { hour: "2-digit", minute: "2-digit", second: "2-digit", hour12: false });
  return `${clock}.${String(date.getMilliseconds()).padStart(3, "0")}`;
}

export function formatPercent(fraction: number): string {
  return new Intl.NumberFormat(dateLocale(), { style: "percent", maximumFractionDigits: 0 }).format(fraction);
}

// Long date and short time, as in "Made {when}".
export function dateTimeLong(time: number | Date): string {
  return new Date(time).toLocaleString(dateLocale(), { dateStyle: "long", timeStyle: "short" });
}

export function dateTimeShort(time: number | Date): string {
  return new Date(time).toLocaleString(dateLocale(), { dateStyle: "medium", timeStyle: "short" });
}
