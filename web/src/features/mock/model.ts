// The mock servers' pure rules: the log limit, the collection's base variable
// and detected service origin, and the recording setting sent to the core.
import type { MockLogEntry, Recording } from "../../core/contract";

export const logLimit = 2000;
export const maxDelay = 60000;

export interface LogState {
  entries: MockLogEntry[];
  dropped: number;
}

// Appends under the limit; the oldest entries go and are counted, with the
// calls the core left out of a busy batch.
export function appendEntries(log: LogState, batch: MockLogEntry[], limit = logLimit): LogState {
  const skipped = batch.reduce((sum, entry) => sum + (typeof entry.skipped === "number" ? entry.skipped : 0), 0);
  const kept = batch.length > limit ? batch.slice(batch.length - limit) : batch;
  const all = log.entries.concat(kept);
  const over = Math.max(0, all.length - limit) + (batch.length - kept.length);
  return { entries: all.length > limit ? all.slice(all.length - limit) : all, dropped: log.dropped + over + skipped };
}

// Rounded, 0 for what is not a number, within 0..60000.
export function clampDelay(value: unknown): number {
  const number = typeof value === "number" ? value : Number(value);
  if (!Number.isFinite(number)) return 0;
  return Math.min(maxDelay, Math.max(0, Math.round(number)));
}

// A port from the field: a whole number from 1 to 65535, else none.
export function portOf(text: string): number | null {
  if (!/^\d{1,5}$/.test(text.trim())) return null;
  const port = Number(text.trim());
  return port >= 1 && port <= 65535 ? port : null;
}

function mostFrequent(names: string[]): string | null {
  const counts = new Map<string, number>();
  for (const name of names) counts.set(name, (counts.get(name) ?? 0) + 1);
  let best: string | null = null;
  for (const [name, count] of counts) if (best === null || count > counts.get(best)!) best = name;
  return best;
}

// The "{{name}}" most URLs start with; "$" names do not count; ties go to the first met.
export function baseVariable(urls: string[]): string | null {
  const names: string[] = [];
  for (const url of urls) {
    const match = /^\s*\{\{([^{}]+)\}\}/.exec(url);
    if (match && !match[1].trim().startsWith("$")) names.push(match[1].trim());
  }
  return mostFrequent(names);
}

// The most frequent leading http(s) origin of the URLs.
export function detectedOrigin(urls: string[]): string | null {
  const origins: string[] = [];
  for (const url of urls) {
    const match = /^\s*(https?):\/\/([^/?#\s{}]+)/i.exec(url);
    if (match) origins.push(`${match[1].toLowerCase()}://${match[2]}`);
  }
  return mostFrequent(origins);
}

export const serverAddress = (port: number) => `http://localhost:${port}`;

export interface RecordingOptions {
  followRedirects: boolean;
  verifyTls: boolean;
  timeoutMs: number;
  httpVersion: string;
}

export function recordingSetting(target: string, variable: string | null, options: RecordingOptions): Recording {
  return {
    target,
    variable,
    options: { followRedirects: options.followRedirects, maxRedirects: 10, verifyTls: options.verifyTls, timeoutMs: options.timeoutMs, httpVersion: options.httpVersion, cookies: false },
  };
}
