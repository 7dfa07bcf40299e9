// The desktop transport: how the page reaches the core and the shell inside the
// desktop window. `createApi` builds the page's `coreApi` on it.
//
// `createDesktopTransport(bridge)` answers a `Transport`:
//   invoke(command, args)    a core command, or one of the shell's own commands the
//                            page is granted; resolves to the answer's value (an
//                            ArrayBuffer for bytes answers, fetched once from the
//                            command endpoint), rejects with the failure value
//                            unchanged
//   listen(event, callback)  an event of the core or of the shell; resolves to the remover
//   channel(callback)        a channel for one call, passed as an argument value; its
//                            messages reach the callback in order, once each
// The shell's own commands, with their keys in contract.ts's `shellCommandTable`
// (any others are refused):
//   "plugin:dialog|open"     {directory, multiple, filters, title, defaultPath}: null
//                            when cancelled, otherwise an array of paths
//   "plugin:dialog|save"     {defaultPath, filters, title}: the chosen path or null
//   "plugin:window|set_theme"       {theme: "light" | "dark" | null (follow the system)}
//   "plugin:webview|set_zoom"       {factor}
//   "plugin:window|start_dragging"  moves the window with the pointer (from a drag region)
//   "plugin:window|close"           closes the window
// The shell's own event:
//   "file-drop"              {type: "over" | "drop" | "leave", paths}: files dragged
//                            onto the window from outside, with their real paths
//
// On the wire, arguments go out as JSON text (JSON.stringify) and answers come
// back as JSON text (JSON.parse): member order is kept both ways.
import { ChannelInbox } from "./channel";
import type { Transport } from "./api";
import type { Args, ChannelHandle, Unlisten } from "./contract";

// The shell's page global, which one transport connects to: `invoke` sends one
// call and answers its envelope's JSON text; events and channel messages come
// back through the sink given to `connect`.
export interface DesktopBridge {
  readonly automation?: boolean;
  invoke(command: string, argumentsText: string): Promise<string>;
  connect(sink: (delivery: Delivery) => void): void;
}

export type Envelope =
  | { ok: true; value: unknown }
  | { ok: true; bytes: string }
  | { ok: false; error: unknown };

export type Delivery =
  | { type: "event"; event: string; payload: unknown }
  | { type: "channel"; channel: number; seq: number; message: unknown }
  | { type: "channel-end"; channel: number; seq: number };

class ChannelRef implements ChannelHandle {
  constructor(readonly channel: number) {}
  toJSON() {
    return { channel: this.channel };
  }
}

// The arguments' JSON text; an argument left undefined is sent as null.
export function argumentsText(command: string, args: Args): string {
  const wire: Args = {};
  for (const [key, value] of Object.entries(args)) wire[key] = value === undefined ? null : value;
  try {
    return JSON.stringify(wire);
  } catch (error) {
    // Too deep, cyclic or not representable: answered like the core's own refusal.
    throw `invalid args for command \`${command}\`: ${error instanceof Error ? error.message : String(error)}`;
  }
}

function readEnvelope(text: string): Envelope {
  try {
    return JSON.parse(text) as Envelope;
  } catch {
    throw "The core's answer could not be read";
  }
}

async function fetchBytes(address: string): Promise<ArrayBuffer> {
  const response = await fetch(address);
  if (!response.ok) throw `Reading the answer failed: ${response.status}`;
  return response.arrayBuffer();
}

export function createDesktopTransport(bridge: DesktopBridge): Transport {
  const listeners = new Map<string, Set<(payload: unknown) => void>>();
  const channels = new Map<number, ChannelInbox<unknown>>();
  let nextChannel = 1;

  bridge.connect((delivery) => {
    switch (delivery.type) {
      case "event":
        for (const callback of [...(listeners.get(delivery.event) ?? [])]) {
          try {
            callback(delivery.payload);
          } catch (error) {
            console.error(error);
          }
        }
        break;
      case "channel":
        channels.get(delivery.channel)?.receive({ seq: delivery.seq, end: false, message: delivery.message });
        break;
      case "channel-end":
        channels.get(delivery.channel)?.receive({ seq: delivery.seq, end: true });
        break;
    }
  });

  async function invoke<T>(command: string, args: Args = {}): Promise<T> {
    const envelope = readEnvelope(await bridge.invoke(command, argumentsText(command, args)));
    if (!envelope.ok) throw envelope.error;
    if ("bytes" in envelope) return (await fetchBytes(envelope.bytes)) as T;
    return envelope.value as T;
  }

  async function listen<T>(event: string, callback: (payload: T) => void): Promise<Unlisten> {
    let set = listeners.get(event);
    if (!set) listeners.set(event, (set = new Set()));
    const entry = callback as (payload: unknown) => void;
    set.add(entry);
    return () => {
      set.delete(entry);
    };
  }

  function channel<T>(callback: (message: T) => void): ChannelHandle {
    const id = nextChannel++;
    channels.set(id, new ChannelInbox<unknown>(callback as (m: unknown) => void, () => channels.delete(id)));
    return new ChannelRef(id);
  }

  return { isDesktop: true, invoke, listen, channel };
}
