// Switching a request between HTTP and WebSocket: the protocol, the method and the URL's scheme.
import type { RequestDocument } from "../../../requests/document";

export function toWebSocket(request: RequestDocument): RequestDocument {
  const url = request.url.replace(/^(\s*)http(s?):\/\//i, (_, blanks: string, secure: string) => `${blanks}ws${secure ? "s" : ""}://`);
  return { ...request, protocol: "websocket", method: "WS", url };
}

export function toHttp(request: RequestDocument): RequestDocument {
  const { protocol: _protocol, ...rest } = request;
  const url = request.url.replace(/^(\s*)ws(s?):\/\//i, (_, blanks: string, secure: string) => `${blanks}http${secure ? "s" : ""}://`);
  return { ...rest, method: "GET", url };
}
