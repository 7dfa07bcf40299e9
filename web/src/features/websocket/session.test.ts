import { describe, expect, it } from "vitest";
import type { SocketEvent } from "../../core/contract";
import { composeMessage } from "./compose";
import { keptEntries, mergeBatch, newSession } from "./session";

let id = 0;
const nextId = () => ++id;
const message = (out: boolean, size: number): SocketEvent => ({ type: "message", at: 1, out, binary: false, size, text: "x", cut: false });

describe("merging socket batches", () => {
  it("opens, counts both directions and closes", () => {
    let session = newSession("c");
    session = mergeBatch(session, [{ type: "connected", at: 5, ms: 3, status: 101, headers: [], protocol: "" }, message(true, 4)], nextId);
    expect(session.status).toBe("open");
    expect(session.openedAt).toBe(5);
    session = mergeBatch(session, [message(false, 10), message(false, 6), { type: "closed", at: 9, code: 1000, reason: "", byServer: true }], nextId);
    expect(session.counts).toEqual({ sent: 1, received: 2, bytesSent: 4, bytesReceived: 16 });
    expect(session.status).toBe("closed");
    expect(session.closedAt).toBe(9);
    expect(new Set(session.entries.map((entry) => entry.id)).size).toBe(5);
  });

  it("keeps the newest entries and counts the dropped ones", () => {
    const batch = Array.from({ length: keptEntries + 1 }, (_, i) => message(false, i));
    const session = mergeBatch(newSession("c"), batch, nextId);
    expect(session.entries).toHaveLength(keptEntries);
    expect(session.dropped).toBe(1);
    expect(session.entries[0].type === "message" && session.entries[0].size).toBe(1);
    expect(mergeBatch(session, [message(false, 1), message(false, 1)], nextId).dropped).toBe(3);
    expect(session.counts.received).toBe(keptEntries + 1);
  });
});

describe("composing a message", () => {
  it.each([
    ["00 01 0x02 ff", "hex", { kind: "binary", base64: "AAEC/w==" }],
    ["00:01,02-FF", "hex", { kind: "binary", base64: "AAEC/w==" }],
    ["AAEC/w==", "base64", { kind: "binary", base64: "AAEC/w==" }],
    ['{"a": 1}', "json", { kind: "text", text: '{"a": 1}' }],
    ["plain", "text", { kind: "text", text: "plain" }],
  ] as const)("sends %s as %s", (text, format, message) => {
    expect(composeMessage(text, format)).toEqual({ ok: true, message });
  });

  it.each([
    ["f", "hex", "The message is not hex: pairs of 0–9 and a–f, spaces allowed"],
    ["zz", "hex", "The message is not hex: pairs of 0–9 and a–f, spaces allowed"],
    ["AAEC/w=", "base64", "The message is not base64"],
    ["", "base64", "The message is not base64"],
    ["{a:1}", "json", "The message is not valid JSON"],
  ] as const)("refuses %s as %s", (text, format, error) => {
    expect(composeMessage(text, format)).toEqual({ ok: false, error });
  });
});
