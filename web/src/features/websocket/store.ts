// `useSockets`: one WebSocket session per tab. Batches from the core gather and
// are merged at most every `refreshMs`, so a fast server cannot flood the view.
import type { SocketEvent, WsRequest } from "../../core/contract";
import { coreApi } from "../../core/current";
import { errorText } from "../../core/errors";
import { t } from "../../i18n";
import { defineStore } from "../../stores/store";
import { useUi } from "../../stores/ui";
import { composeMessage, type ComposeFormat } from "./compose";
import { failedSession, mergeBatch, newSession, type SocketSession } from "./session";

export const refreshMs = 100;

// What `connect` needs of the built request besides the new connection id.
export type SocketTarget = Omit<WsRequest, "connId" | "protocols">;

interface SocketsState {
  sessions: Record<string, SocketSession>;
  connect(tabId: string, target: SocketTarget): Promise<void>;
  // A session that failed before it started (a URL check's text).
  refuse(tabId: string, message: string): void;
  send(tabId: string, text: string, format: ComposeFormat): Promise<boolean>;
  close(tabId: string, code?: number | null, reason?: string | null): Promise<void>;
  // The tab closed: its socket goes away with 1001 and its session is dropped.
  dropTab(tabId: string): void;
  clear(tabId: string): void;
}

let lastId = 0;
const nextId = () => ++lastId;

// Batches that arrived since the last refresh, by connection.
const waiting = new Map<string, { tabId: string; events: SocketEvent[] }>();
let refreshTimer: ReturnType<typeof setTimeout> | null = null;

export const initialSockets = () => ({ sessions: {} as Record<string, SocketSession> });

export const useSockets = defineStore<SocketsState>((set, get) => {
  const update = (tabId: string, change: (session: SocketSession) => SocketSession) => {
    const session = get().sessions[tabId];
    if (session) set({ sessions: { ...get().sessions, [tabId]: change(session) } });
  };

  const refresh = () => {
    refreshTimer = null;
    const sessions = { ...get().sessions };
    for (const [connId, { tabId, events }] of waiting) {
      const session = sessions[tabId];
      if (session?.connId === connId) sessions[tabId] = mergeBatch(session, events, nextId);
    }
    waiting.clear();
    set({ sessions });
  };

  const receive = (tabId: string, connId: string) => (events: SocketEvent[]) => {
    const pending = waiting.get(connId) ?? { tabId, events: [] };
    pending.events.push(...events);
    waiting.set(connId, pending);
    refreshTimer ??= setTimeout(refresh, refreshMs);
  };

  return {
    ...initialSockets(),

    async connect(tabId, target) {
      const connId = crypto.randomUUID();
      set({ sessions: { ...get().sessions, [tabId]: newSession(connId) } });
      try {
        await coreApi().wsConnect({ ...target, connId, protocols: [] }, receive(tabId, connId));
      } catch (error) {
        receive(tabId, connId)([
          { type: "error", at: Date.now(), message: errorText(error) },
          { type: "closed", at: Date.now(), code: null, reason: "", byServer: false },
        ]);
      }
    },

    refuse(tabId, message) {
      set({ sessions: { ...get().sessions, [tabId]: failedSession(crypto.randomUUID(), message, nextId) } });
    },

    async send(tabId, text, format) {
      const session = get().sessions[tabId];
      if (session?.status !== "open" || !text.trim()) return false;
      const composed = composeMessage(text, format);
      if (!composed.ok) {
        useUi.getState().toast(t(composed.error), "error");
        return false;
      }
      try {
        await coreApi().wsSend(session.connId, composed.message);
        return true;
      } catch (error) {
        useUi.getState().toast(t("Not sent: {error}", { error: errorText(error) }), "error");
        return false;
      }
    },

    async close(tabId, code = null, reason = null) {
      const session = get().sessions[tabId];
      if (!session || session.status === "closed") return;
      update(tabId, (current) => ({ ...current, status: "closing" }));
      try {
        await coreApi().wsClose(session.connId, code, reason);
      } catch {
        receive(tabId, session.connId)([{ type: "closed", at: Date.now(), code: null, reason: "", byServer: false }]);
      }
    },

    dropTab(tabId) {
      const session = get().sessions[tabId];
      if (!session) return;
      if (session.status !== "closed") void coreApi().wsClose(session.connId, 1001, null).catch(() => undefined);
      waiting.delete(session.connId);
      const sessions = { ...get().sessions };
      delete sessions[tabId];
      set({ sessions });
    },

    clear(tabId) {
      update(tabId, (session) => ({ ...session, entries: [], dropped: 0 }));
    },
  };
});
