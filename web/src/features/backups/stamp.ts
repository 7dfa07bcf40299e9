// Stamps, kept counts and hours of the backups.
const two = (value: number) => String(value).padStart(2, "0");

// "YYYY-MM-DD HHMM" in local time.
export function backupStamp(now: Date = new Date()): string {
  return `${now.getFullYear()}-${two(now.getMonth() + 1)}-${two(now.getDate())} ${two(now.getHours())}${two(now.getMinutes())}`;
}

export const defaultBackupName = (now: Date = new Date()) => `Larkspire backup ${backupStamp(now).slice(0, 10)}.zip`;

export const backupFilters = [{ name: "Larkspire backup", extensions: ["zip"] }];

// Rounded and kept between 1 and 100; anything not a number keeps one.
export function keptBackups(value: unknown): number {
  const number = typeof value === "number" ? value : Number(value);
  if (!Number.isFinite(number) || (typeof value === "string" && value.trim() === "")) return 1;
  return Math.min(100, Math.max(1, Math.round(number)));
}

export const hoursBetween = { off: 0, daily: 24, weekly: 168 } as const;

export const chosenFolder = (dir: string): string | null => (dir.trim() ? dir.trim() : null);
