// `useConsole`: what went over the network and what scripts printed, newest last.
// Shared by the send flow, the script host and the console panel.
import type { ResponseMeta, SendError } from "../core/contract";
import type { ConsoleLine, ScriptError } from "./scriptOutput";
import { useSettings } from "./settings";
import { defineStore } from "./store";

export interface ConsoleSource {
  name: string;
  script?: boolean;
  agent?: boolean;
  run?: { iteration: number; iterations: number };
}

export type SummaryBody =
  | { kind: "none" }
  | { kind: "text"; text: string; size?: number }
  | { kind: "file"; path: string }
  | { kind: "multipart"; parts: { name: string; value?: string; filePath?: string }[] };

export interface RequestSummary {
  method: string;
  url: string;
  headers: { key: string; value: string }[];
  body: SummaryBody;
}

// The answer's meta without its connection log.
export type ConsoleMeta = { [K in keyof ResponseMeta as K extends "log" ? never : K]: ResponseMeta[K] };

interface EntryBase {
  id: number;
  at: number;
  from?: ConsoleSource;
}

export interface RequestEntry extends EntryBase {
  type: "request";
  request: RequestSummary;
  state: "sending" | "done" | "error";
  meta?: ConsoleMeta;
  head?: string[];
  error?: SendError;
}

export interface LogEntry extends EntryBase {
  type: "log";
  line: ConsoleLine;
}

export interface ErrorEntry extends EntryBase {
  type: "error";
  error: ScriptError;
}

export type ConsoleEntry = RequestEntry | LogEntry | ErrorEntry;
type Distribute<T> = T extends ConsoleEntry ? Omit<T, "id" | "at"> & { at?: number } : never;
export type NewConsoleEntry = Distribute<ConsoleEntry>;
export type ConsoleFilter = "all" | "requests" | "logs" | "errors";

export const maxConsoleEntries = 2000;

export function isProblem(entry: ConsoleEntry): boolean {
  if (entry.type === "error") return true;
  if (entry.type === "log") return entry.line.level === "error";
  if (entry.state === "error") return entry.error?.kind !== "cancelled" && entry.error?.kind !== "skipped";
  if (entry.state === "done") return Number(entry.meta?.status ?? 0) >= 400;
  return false;
}

interface ConsoleState {
  entries: ConsoleEntry[];
  unseen: number;
  filter: ConsoleFilter;
  query: string;
  nextId: number;
  add(entry: NewConsoleEntry): number;
  update(id: number, patch: Partial<Omit<RequestEntry, "id" | "type">>): void;
  clear(): void;
  seen(): void;
  setView(view: { filter?: ConsoleFilter; query?: string }): void;
}

const panelClosed = () => !useSettings.getState().consoleOpen;

export const useConsole = defineStore<ConsoleState>((set, get) => ({
  entries: [],
  unseen: 0,
  filter: "all",
  query: "",
  nextId: 1,
  add(entry) {
    const id = get().nextId;
    const made = { ...entry, id, at: entry.at ?? Date.now() } as ConsoleEntry;
    const kept = get().entries;
    const entries = kept.length >= maxConsoleEntries ? [...kept.slice(kept.length - maxConsoleEntries + 1), made] : [...kept, made];
    set({ entries, nextId: id + 1, unseen: get().unseen + (isProblem(made) && panelClosed() ? 1 : 0) });
    return id;
  },
  update(id, patch) {
    let grew = false;
    const entries = get().entries.map((entry) => {
      if (entry.id !== id || entry.type !== "request") return entry;
      const next = { ...entry, ...patch } as RequestEntry;
      grew = !isProblem(entry) && isProblem(next);
      return next;
    });
    set({ entries, unseen: get().unseen + (grew && panelClosed() ? 1 : 0) });
  },
  clear() {
    set({ entries: [], unseen: 0 });
  },
  seen() {
    set({ unseen: 0 });
  },
  setView(view) {
    set(view);
  },
}));
