// A tab's WebSocket session and how the core's event batches change it.
import type { SocketEvent } from "../../core/contract";

export const keptEntries = 2000;

export type SocketEntry = SocketEvent & { id: number };
export type SocketStatus = "connecting" | "open" | "closing" | "closed";

export interface SocketSession {
  connId: string;
  status: SocketStatus;
  entries: SocketEntry[];
  counts: { sent: number; received: number; bytesSent: number; bytesReceived: number };
  openedAt: number | null;
  closedAt: number | null;
  dropped: number;
}

export const newSession = (connId: string): SocketSession => ({
  connId,
  status: "connecting",
  entries: [],
  counts: { sent: 0, received: 0, bytesSent: 0, bytesReceived: 0 },
  openedAt: null,
  closedAt: null,
  dropped: 0,
});

// Appends the batch with ids from `nextId`, updating the status and the counters;
// beyond the kept number the oldest entries go and are counted as dropped.
export function mergeBatch(session: SocketSession, batch: SocketEvent[], nextId: () => number): SocketSession {
  const next = { ...session, counts: { ...session.counts } };
  const added: SocketEntry[] = [];
  for (const event of batch) {
    if (event.type === "connected") {
      next.status = "open";
      next.openedAt = event.at;
    } else if (event.type === "closed") {
      next.status = "closed";
      next.closedAt = event.at;
    } else if (event.type === "message") {
      if (event.out) {
        next.counts.sent += 1;
        next.counts.bytesSent += event.size;
      } else {
        next.counts.received += 1;
        next.counts.bytesReceived += event.size;
      }
    }
    added.push({ ...event, id: nextId() });
  }
  const entries = [...session.entries, ...added];
  const over = Math.max(0, entries.length - keptEntries);
  next.entries = over ? entries.slice(over) : entries;
  next.dropped = session.dropped + over;
  return next;
}

// A session that ended before it started: the error, then a close.
export function failedSession(connId: string, message: string, nextId: () => number): SocketSession {
  const at = Date.now();
  return mergeBatch(
    newSession(connId),
    [
      { type: "error", at, message },
      { type: "closed", at, code: null, reason: "", byServer: false },
    ],
    nextId,
  );
}

const closeMeanings: Record<number, string> = {
  1000: "normal closure",
  1001: "going away",
  1002: "protocol error",
  1003: "unsupported data",
  1006: "connection lost",
  1007: "invalid data",
  1008: "policy violation",
  1009: "message too big",
  1011: "server error",
  1012: "service restart",
  1013: "try again later",
};

// The English meaning of a close code, for `t()`; none for other codes.
export const closeMeaning = (code: number): string | undefined => closeMeanings[code];
