// An expiry as the cookie tables show it: the day, with date and time as tooltip.
import { dateLocale, dateTimeLong } from "../../i18n";

export const expiryDay = (seconds: number) =>
  new Date(seconds * 1000).toLocaleDateString(dateLocale(), { day: "numeric", month: "short", year: "numeric" });

export const expiryTooltip = (seconds: number) => dateTimeLong(seconds * 1000);
