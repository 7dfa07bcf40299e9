// For tests and benchmarks outside the window: the core's commands a run uses,
// over a workspace in memory, sending over node's HTTP to a loopback server.
import { createServer, request as httpRequest, type RequestListener } from "node:http";
import type { Args, CollectionRow, Environment, ItemRow, RequestData, RequestRecord, Variable, Workspace } from "../core/contract";
import type { Transport } from "../core/api";

// Every call answered with its path as JSON, unless a handler is given.
const echoPath: RequestListener = (request, response) => {
  response.setHeader("Content-Type", "application/json");
  response.end(JSON.stringify({ path: request.url }));
};

// A server on 127.0.0.1 for a run's requests: its address and how to stop it.
export async function loopbackServer(answer: RequestListener = echoPath): Promise<{ base: string; close(): void }> {
  const server = createServer(answer);
  await new Promise<void>((done) => server.listen(0, "127.0.0.1", done));
  return {
    base: `http://127.0.0.1:${(server.address() as { port: number }).port}`,
    close: () => {
      server.closeAllConnections();
      server.close();
    },
  };
}

interface PostmanItem {
  name: string;
  item?: PostmanItem[];
  request?: { method?: string; url: string | { raw: string }; header?: { key: string; value: string; disabled?: boolean }[]; body?: { mode: string; raw?: string } };
  event?: { listen: string; script: { exec: string[] | string } }[];
}

export interface PostmanCollection {
  info: { name: string };
  item: PostmanItem[];
  event?: PostmanItem["event"];
  variable?: { key: string; value: string }[];
}

export interface MemoryWorkspace extends Workspace {
  requests: Record<string, RequestRecord>;
}

const scriptOf = (events: PostmanItem["event"], listen: string) => {
  const exec = events?.find((event) => event.listen === listen)?.script.exec ?? "";
  return Array.isArray(exec) ? exec.join("\n") : exec;
};

const scriptsOf = (events: PostmanItem["event"]) => ({ prerequest: scriptOf(events, "prerequest"), test: scriptOf(events, "test") });

// A collection file as the rows the core would hold after importing it; ids are the items' names.
export function workspaceFromPostman(collection: PostmanCollection, environment: Environment | null): MemoryWorkspace {
  const collectionId = "c1";
  const items: ItemRow[] = [];
  const requests: Record<string, RequestRecord> = {};
  const walk = (list: PostmanItem[], parentId: string | null) =>
    list.forEach((entry, sort) => {
      const id = parentId ? `${parentId}/${entry.name}` : entry.name;
      if (entry.item) {
        items.push({ id, collectionId, parentId, kind: "folder", name: entry.name, sort, method: null, url: null, auth: null, scripts: scriptsOf(entry.event) });
        walk(entry.item, id);
        return;
      }
      const given = entry.request!;
      const url = typeof given.url === "string" ? given.url : given.url.raw;
      const data: RequestData = {
        method: given.method ?? "GET",
        url,
        headers: (given.header ?? []).map((header) => ({ key: header.key, value: header.value, enabled: !header.disabled })),
        body: given.body?.mode === "raw" ? { mode: "raw", raw: given.body.raw ?? "" } : { mode: "none" },
        scripts: scriptsOf(entry.event),
      };
      items.push({ id, collectionId, parentId, kind: "request", name: entry.name, sort, method: data.method, url, auth: null, scripts: data.scripts ?? null });
      requests[id] = { id, collectionId, parentId, name: entry.name, data };
    });
  walk(collection.item, null);
  const variables: Variable[] = (collection.variable ?? []).map(({ key, value }) => ({ key, value, enabled: true }));
  const row: CollectionRow = { id: collectionId, name: collection.info.name, sort: 0, data: { variables, scripts: scriptsOf(collection.event) } };
  return { collections: [row], items, environments: environment ? [environment] : [], requests };
}

interface Sent {
  status: number;
  statusText: string;
  headers: [string, string][];
  body: Buffer;
}

function send(wire: { method: string; url: string; headers: { key: string; value: string }[]; body: { kind: string; text?: string } }, signal: AbortSignal): Promise<Sent> {
  return new Promise((resolve, reject) => {
    const headers: [string, string][] = wire.headers.map(({ key, value }) => [key, value]);
    const call = httpRequest(wire.url, { method: wire.method, headers: Object.fromEntries(headers), signal, agent: false }, (answer) => {
      const chunks: Buffer[] = [];
      answer.on("data", (chunk: Buffer) => chunks.push(chunk));
      answer.on("end", () => {
        const pairs: [string, string][] = [];
        for (let i = 0; i < answer.rawHeaders.length; i += 2) pairs.push([answer.rawHeaders[i], answer.rawHeaders[i + 1]]);
        resolve({ status: answer.statusCode ?? 0, statusText: answer.statusMessage ?? "", headers: pairs, body: Buffer.concat(chunks) });
      });
      answer.on("error", reject);
    });
    call.on("error", reject);
    call.end(wire.body.kind === "text" ? wire.body.text : undefined);
  });
}

const sendError = (kind: string, message: string) => ({ kind, message, timings: null, log: [], historyId: null });

export function memoryTransport(workspace: MemoryWorkspace): Transport & { calls: string[] } {
  const bodies = new Map<string, Buffer>();
  const inFlight = new Map<string, AbortController>();
  const calls: string[] = [];
  const commands: Record<string, (args: Args) => unknown> = {
    get_request: ({ id }) => {
      const record = workspace.requests[id as string];
      if (!record) throw `Not found: request ${id}`;
      return structuredClone(record);
    },
    cookies_list: () => [],
    cancel_request: ({ execId }) => inFlight.get(execId as string)?.abort() ?? null,
    response_body: ({ execId }) => {
      const body = bodies.get(execId as string) ?? Buffer.alloc(0);
      return body.buffer.slice(body.byteOffset, body.byteOffset + body.byteLength);
    },
    save_environment: ({ id, name, variables }) => {
      const environment = workspace.environments.find((entry) => entry.id === id)!;
      Object.assign(environment, { name, variables });
      return structuredClone(environment);
    },
    save_collection: ({ id, name, data }) => {
      const row = workspace.collections.find((entry) => entry.id === id)!;
      Object.assign(row, { name, data });
      return structuredClone(row);
    },
    send_request: async ({ request }) => {
      const wire = request as Parameters<typeof send>[0] & { execId: string };
      const abort = new AbortController();
      inFlight.set(wire.execId, abort);
      const started = performance.now();
      try {
        const answer = await send(wire, abort.signal);
        bodies.set(wire.execId, answer.body);
        const total = performance.now() - started;
        const contentType = answer.headers.find(([key]) => key.toLowerCase() === "content-type")?.[1] ?? "";
        return {
          execId: wire.execId, status: answer.status, statusText: answer.statusText, httpVersion: "HTTP/1.1", headers: answer.headers, url: wire.url,
          remoteAddress: "127.0.0.1", bodySize: answer.body.length, headersSize: 0, contentType, bodyKind: answer.body.length ? "text" : "empty", charset: null,
          redirects: 0, log: [], logTruncated: false, historyId: null, timings: { dns: 0, tcp: 0, tls: 0, wait: total, download: 0, redirect: 0, total }, jar: null,
        };
      } catch (error) {
        throw abort.signal.aborted ? sendError("cancelled", "Request cancelled") : sendError("connect", String((error as Error).message));
      } finally {
        inFlight.delete(wire.execId);
      }
    },
  };
  return {
    isDesktop: false,
    calls,
    invoke: async <T,>(command: string, args: Args = {}) => {
      calls.push(command);
      const handler = commands[command];
      if (!handler) throw new Error(`${command} is not served here`);
      return (await handler(args)) as T;
    },
    listen: async () => () => {},
    channel: () => ({ channel: 0 }),
  };
}
