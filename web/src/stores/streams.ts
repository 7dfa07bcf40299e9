// `useStreams`: the server-sent events of each tab's current stream, newest 2,000 kept.
import type { StreamEvent } from "../core/contract";
import { defineStore } from "./store";

export const keptStreamEvents = 2000;

export type NumberedEvent = StreamEvent & { n: number };

export interface StreamState {
  ofTab: Record<string, string>;
  byExec: Record<string, { events: NumberedEvent[]; total: number }>;
  start(tabId: string, execId: string): void;
  add(tabId: string, execId: string, events: StreamEvent[]): boolean;
  drop(tabIds: string[]): void;
}

export const useStreams = defineStore<StreamState>((set, get) => ({
  ofTab: {},
  byExec: {},
  start(tabId, execId) {
    const { ofTab, byExec } = get();
    const previous = ofTab[tabId];
    const kept = { ...byExec, [execId]: { events: [], total: 0 } };
    if (previous && previous !== execId) delete kept[previous];
    set({ ofTab: { ...ofTab, [tabId]: execId }, byExec: kept });
  },
  // Events of a stream the tab no longer holds are refused.
  add(tabId, execId, events) {
    const { ofTab, byExec } = get();
    const stream = byExec[execId];
    if (ofTab[tabId] !== execId || !stream) return false;
    const numbered = events.map((event, index) => ({ ...event, n: stream.total + index + 1 }));
    const all = [...stream.events, ...numbered];
    set({ byExec: { ...byExec, [execId]: { events: all.slice(Math.max(0, all.length - keptStreamEvents)), total: stream.total + events.length } } });
    return true;
  },
  drop(tabIds) {
    const ofTab = { ...get().ofTab };
    const byExec = { ...get().byExec };
    for (const tabId of tabIds) {
      delete byExec[ofTab[tabId]];
      delete ofTab[tabId];
    }
    set({ ofTab, byExec });
  },
}));
