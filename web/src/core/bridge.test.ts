import { describe, expect, it, vi } from "vitest";
import { createDesktopTransport, type Delivery, type DesktopBridge, type Envelope } from "./bridge";
import { ChannelInbox, type ChannelDelivery } from "./channel";

// A bridge like the shell's: JSON text both ways; records calls, answers from a
// table, lets the test deliver.
function fakeBridge(answer: (command: string, args: Record<string, unknown>) => Envelope) {
  let sink: (delivery: Delivery) => void = () => {};
  const calls: { command: string; args: Record<string, unknown>; text: string }[] = [];
  const bridge: DesktopBridge = {
    invoke: async (command, text) => {
      const args = JSON.parse(text);
      calls.push({ command, args, text });
      return JSON.stringify(answer(command, args));
    },
    connect: (s) => {
      sink = s;
    },
  };
  return { bridge, calls, deliver: (delivery: Delivery) => sink(delivery) };
}

const apiOn = createDesktopTransport;

describe("ChannelInbox", () => {
  const message = (seq: number, text: string): ChannelDelivery<string> => ({ seq, end: false, message: text });
  const end = (seq: number): ChannelDelivery<string> => ({ seq, end: true });

  const cases = [
    { name: "in order", deliveries: [message(0, "a"), message(1, "b"), end(2)], seen: ["a", "b"], closed: true },
    { name: "early ones held", deliveries: [message(2, "c"), message(0, "a"), message(1, "b")], seen: ["a", "b", "c"], closed: false },
    { name: "repeats dropped", deliveries: [message(0, "a"), message(0, "a"), message(1, "b"), message(1, "x")], seen: ["a", "b"], closed: false },
    { name: "end before messages waits for them", deliveries: [end(2), message(1, "b"), message(0, "a")], seen: ["a", "b"], closed: true },
    { name: "nothing after the end", deliveries: [message(0, "a"), end(1), message(2, "late")], seen: ["a"], closed: true },
    { name: "a gap holds everything after it", deliveries: [message(1, "b"), message(2, "c")], seen: [], closed: false },
  ];
  for (const testCase of cases) {
    it(testCase.name, () => {
      const seen: string[] = [];
      const inbox = new ChannelInbox<string>((m) => seen.push(m));
      testCase.deliveries.forEach((d) => inbox.receive(d));
      expect(seen).toEqual(testCase.seen);
      expect(inbox.isClosed).toBe(testCase.closed);
    });
  }

  it("keeps delivering after a callback throws", () => {
    const seen: string[] = [];
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const inbox = new ChannelInbox<string>((m) => {
      seen.push(m);
      if (m === "a") throw new Error("boom");
    });
    inbox.receive(message(0, "a"));
    inbox.receive(message(1, "b"));
    expect(seen).toEqual(["a", "b"]);
    error.mockRestore();
  });
});

describe("createDesktopTransport", () => {
  it("answers a command with its value and rejects a failure with its value unchanged", async () => {
    const { bridge, calls } = fakeBridge((command) =>
      command === "app_info"
        ? { ok: true, value: { version: "0.8.1", dataDir: "/d", userAgent: "Larkspire/0.8.1", backupDir: "/d/Backups" } }
        : { ok: false, error: { kind: "internal", message: "no" } },
    );
    const api = apiOn(bridge);
    await expect(api.invoke("app_info")).resolves.toMatchObject({ version: "0.8.1" });
    await expect(api.invoke("send_request", { request: {} })).rejects.toEqual({ kind: "internal", message: "no" });
    expect(calls.map((c) => c.command)).toEqual(["app_info", "send_request"]);
  });

  it("sends undefined arguments as null and channels in their wire form", async () => {
    const { bridge, calls } = fakeBridge(() => ({ ok: true, value: null }));
    const api = apiOn(bridge);
    const first = api.channel(() => {});
    const second = api.channel(() => {});
    await api.invoke("ws_connect", { request: { connId: "c" }, onEvent: second, history: undefined });
    expect(calls[0].args).toEqual({ request: { connId: "c" }, onEvent: { channel: second.channel }, history: null });
    expect(second.channel).not.toBe(first.channel);
  });

  it("routes channel messages to their own channel, in order, and forgets a channel after its end", () => {
    const { bridge, deliver } = fakeBridge(() => ({ ok: true, value: null }));
    const api = apiOn(bridge);
    const a: unknown[] = [];
    const b: unknown[] = [];
    const ca = api.channel((m) => a.push(m));
    const cb = api.channel((m) => b.push(m));
    deliver({ type: "channel", channel: ca.channel, seq: 1, message: "a1" });
    deliver({ type: "channel", channel: cb.channel, seq: 0, message: "b0" });
    deliver({ type: "channel", channel: ca.channel, seq: 0, message: "a0" });
    deliver({ type: "channel-end", channel: ca.channel, seq: 2 });
    deliver({ type: "channel", channel: ca.channel, seq: 3, message: "after end" });
    expect(a).toEqual(["a0", "a1"]);
    expect(b).toEqual(["b0"]);
  });

  it("calls event listeners until they unlisten, the shell's own events too", async () => {
    const { bridge, deliver } = fakeBridge(() => ({ ok: true, value: null }));
    const api = apiOn(bridge);
    const menus: unknown[] = [];
    const drops: unknown[] = [];
    const stop = await api.listen("menu", (id) => menus.push(id));
    await api.listen("file-drop", (drop) => drops.push(drop));
    deliver({ type: "event", event: "menu", payload: "save" });
    deliver({ type: "event", event: "file-drop", payload: { type: "drop", paths: ["/tmp/a b.json"] } });
    stop();
    deliver({ type: "event", event: "menu", payload: "send" });
    expect(menus).toEqual(["save"]);
    expect(drops).toEqual([{ type: "drop", paths: ["/tmp/a b.json"] }]);
  });

  it("fetches a bytes answer as an array buffer", async () => {
    const { bridge } = fakeBridge(() => ({ ok: true, bytes: "ipc://localhost/bytes/1" }));
    const fetched: string[] = [];
    vi.stubGlobal("fetch", async (address: string) => {
      fetched.push(address);
      return new Response(new Uint8Array([1, 2, 3]));
    });
    const api = apiOn(bridge);
    const body = await api.invoke<ArrayBuffer>("response_body", { execId: "e", historyId: null, pretty: false });
    expect([...new Uint8Array(body)]).toEqual([1, 2, 3]);
    expect(fetched).toEqual(["ipc://localhost/bytes/1"]);
    vi.unstubAllGlobals();
  });

  it("keeps the order of members both ways, as JSON text", async () => {
    const { bridge, calls } = fakeBridge(() => ({ ok: true, value: null }));
    const answering: DesktopBridge = {
      ...bridge,
      invoke: async (command, text) => {
        await bridge.invoke(command, text);
        return '{"ok":true,"value":{"z":1,"a":2,"m":[{"y":1,"b":2}]}}';
      },
    };
    const api = apiOn(answering);
    const value = await api.invoke("get_request", { id: "r" });
    await api.invoke("save_request", { id: "r", data: value });
    expect(calls[1].text).toBe('{"id":"r","data":{"z":1,"a":2,"m":[{"y":1,"b":2}]}}');
  });

  it("refuses arguments that cannot be written as JSON with the invalid-args form, without calling", async () => {
    const { bridge, calls } = fakeBridge(() => ({ ok: true, value: null }));
    const api = apiOn(bridge);
    const cyclic: Record<string, unknown> = {};
    cyclic.self = cyclic;
    await expect(api.invoke("kv_set", { key: "k", value: cyclic })).rejects.toMatch(
      /^invalid args for command `kv_set`: /,
    );
    await expect(api.invoke("kv_set", { key: "k", value: 1n })).rejects.toMatch(/^invalid args for command `kv_set`: /);
    expect(calls).toEqual([]);
  });
});
