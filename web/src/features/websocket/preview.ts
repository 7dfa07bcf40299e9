// The browser preview's WebSocket: a rough echo server in memory.
import type { ChannelHandle, SocketEvent, WsOutgoing } from "../../core/contract";
import type { PreviewContext, PreviewModule } from "../../preview/transport";

interface PreviewSocket {
  channel: ChannelHandle | null;
  open: boolean;
  timers: ReturnType<typeof setTimeout>[];
}

const messageOf = (message: WsOutgoing, out: boolean): SocketEvent =>
  message.kind === "text"
    ? { type: "message", at: Date.now(), out, binary: false, size: new TextEncoder().encode(message.text).length, text: message.text, cut: false }
    : { type: "message", at: Date.now(), out, binary: true, size: atob(message.base64).length, head: headOf(atob(message.base64)), cut: false };

function headOf(binary: string): string {
  let hex = "";
  for (let i = 0; i < Math.min(binary.length, 32); i++) hex += binary.charCodeAt(i).toString(16).padStart(2, "0");
  return hex;
}

function portOf(url: string): string {
  try {
    return new URL(url).port;
  } catch {
    return "";
  }
}

export const preview: PreviewModule = (ctx: PreviewContext) => {
  const sockets = new Map<string, PreviewSocket>();
  const send = (socket: PreviewSocket, ...events: SocketEvent[]) => ctx.send(socket.channel, events);
  const end = (connId: string, socket: PreviewSocket, event: SocketEvent) => {
    socket.timers.forEach(clearTimeout);
    socket.open = false;
    send(socket, event);
    sockets.delete(connId);
  };
  const fail = (channel: ChannelHandle | null, message: string) =>
    ctx.send(channel, [
      { type: "error", at: Date.now(), message },
      { type: "closed", at: Date.now(), code: null, reason: "", byServer: false },
    ]);

  return {
    ws_connect({ request, onEvent }) {
      if (!/^wss?:\/\//.test(request.url)) fail(onEvent, "The URL is not valid: only ws:// and wss:// addresses open a WebSocket");
      else if (portOf(request.url) === "9") fail(onEvent, "Connection refused (os error 61)");
      else {
        const socket: PreviewSocket = { channel: onEvent, open: false, timers: [] };
        sockets.set(request.connId, socket);
        socket.timers.push(
          setTimeout(() => {
            socket.open = true;
            send(
              socket,
              { type: "connected", at: Date.now(), ms: 180, status: 101, headers: [["Upgrade", "websocket"]], protocol: "" },
              messageOf({ kind: "text", text: "Welcome to the preview's echo socket" }, false),
            );
            const tick = () => {
              send(socket, messageOf({ kind: "binary", base64: btoa(String.fromCharCode(0, 1, 2, Date.now() % 256)) }, false));
              socket.timers.push(setTimeout(tick, 2000));
            };
            socket.timers.push(setTimeout(tick, 2000));
          }, 180),
        );
      }
      return null;
    },
    ws_send({ connId, message }) {
      const socket = sockets.get(connId);
      if (!socket?.open) throw "The socket is not open";
      send(socket, messageOf(message, true));
      socket.timers.push(setTimeout(() => send(socket, messageOf(message, false)), 120));
      return null;
    },
    ws_close({ connId, code, reason }) {
      const socket = sockets.get(connId);
      if (!socket) throw "The socket is not open";
      end(connId, socket, { type: "closed", at: Date.now(), code: code ?? 1000, reason: reason ?? "", byServer: false });
      return null;
    },
  };
};
