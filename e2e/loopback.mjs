// A plain HTTP server on 127.0.0.1 for the window to send to.
import { createServer } from "node:http";

export async function serveOnLoopback(handler) {
  const server = createServer(handler);
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return { server, base: `http://127.0.0.1:${server.address().port}` };
}

export function stopServer(server) {
  server?.closeAllConnections?.();
  server?.close();
}
