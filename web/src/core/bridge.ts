import { ChannelInbox } from "./channel";
import type { Args, ChannelHandle, CoreApi, Unlisten } from "./types";

// The shell's page global: calls go out through `invoke`, one answer each;
// events and channel messages come back through the sink given to `connect`.
export interface DesktopBridge {
  readonly automation?: boolean;
  invoke(command: string, args: Args): Promise<Envelope>;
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
}

// Replaces channel objects by their wire form {"channel": id}.
function wireArgs(args: Args): Args {
  const out: Args = {};
  for (const [key, value] of Object.entries(args)) {
    out[key] = value instanceof ChannelRef ? { channel: value.channel } : value === undefined ? null : value;
  }
  return out;
}

async function fetchBytes(address: string): Promise<ArrayBuffer> {
  const response = await fetch(address);
  if (!response.ok) throw `Reading the answer failed: ${response.status}`;
  return response.arrayBuffer();
}

export function createBridgeApi(bridge: DesktopBridge): CoreApi {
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
    const envelope = await bridge.invoke(command, wireArgs(args));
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

  const on = (event: string) => (callback: (payload: never) => void) => listen(event, callback);
  // Events whose payload the page does not read: the callback gets no argument.
  const onBare = (event: string) => (callback: () => void) => listen(event, () => callback());

  return {
    isDesktop: true,
    invoke,
    listen,
    channel,
    appInfo: () => invoke("app_info"),
    setLanguage: (lang) => invoke("set_language", { lang }),
    setZoom: (factor) => invoke("plugin:webview|set_zoom", { factor }),
    setWindowTheme: (theme) => invoke("plugin:window|set_theme", { theme }),
    onMenu: on("menu"),
    onMcpEvent: on("mcp-event"),
    onUpdateStatus: on("update-status"),
    onFolderStatus: on("folder-status"),
    onCloudSync: on("cloud-sync"),
    onCloudKeys: on("cloud-keys"),
    onCloudRoles: onBare("cloud-roles"),
    onCloudSignedOut: onBare("cloud-signed-out"),
    onCloudMembers: on("cloud-members"),
    onCloudInvitations: onBare("cloud-invitations"),
  };
}
