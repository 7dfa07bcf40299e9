// The browser preview's mock servers: a port per collection, no listening socket.
// A start logs three answered calls and a miss; turning recording on logs two
// recorded answers (a new request in "Recorded requests" and an example of the
// collection's first request) and one that is not recorded.
import type { ChannelHandle, ExampleRow, ItemRow, MockLogEntry, MockRoute, RequestData } from "../../core/contract";
import { previewSlot, type PreviewData, type PreviewItem } from "../../preview/data";
import type { PreviewModule } from "../../preview/transport";
import { addItem } from "../../preview/workspace";

interface PreviewServer {
  port: number;
  channel: ChannelHandle | null;
  nextId: number;
  timers: ReturnType<typeof setTimeout>[];
}

interface PreviewMocks {
  servers: Map<string, PreviewServer>;
}

const mocksOf = (data: PreviewData) => previewSlot<PreviewMocks>(data, "mock", () => ({ servers: new Map() }));
// The saved examples' slot, which the history feature's preview keeps.
const examplesOf = (data: PreviewData) => previewSlot<{ byRequest: Map<string, ExampleRow[]> }>(data, "examples", () => ({ byRequest: new Map() }));

const pathOf = (url: string) => url.replace(/^\s*(\{\{[^{}]+\}\}|[a-z]+:\/\/[^/]+)/i, "").split("?")[0] || "/";
const exampleCount = (item: PreviewItem) => ("examples" in item.data && typeof item.data.examples === "number" ? item.data.examples : 0);
const collectionRequests = (data: PreviewData, collectionId: string) =>
  [...data.items.values()].filter((item) => item.collectionId === collectionId && item.kind === "request" && item.url);

function routesOf(data: PreviewData, collectionId: string): MockRoute[] {
  const routes: MockRoute[] = [];
  for (const item of collectionRequests(data, collectionId))
    for (let index = 0; index < exampleCount(item); index++)
      routes.push({ method: item.method ?? "GET", path: pathOf(item.url!), status: 200, example: `${item.name} ${index + 1}`, request: item.name, requestId: item.id });
  return routes;
}

function rowOf(item: PreviewItem): ItemRow {
  const { id, collectionId, parentId, kind, name, sort, method, url, auth, scripts } = item;
  return { id, collectionId, parentId, kind, name, sort, method, url, auth, scripts };
}

type Call = Omit<MockLogEntry, "id" | "at">;

function startCalls(data: PreviewData, collectionId: string): Call[] {
  const routes = routesOf(data, collectionId);
  const answered: Call[] = routes.length === 0 ? [] : [0, 1, 2].map((index) => {
    const route = routes[index % routes.length];
    return { method: route.method, path: route.path, status: route.status, ms: 2 + index, example: route.example, request: route.request, requestId: route.requestId };
  });
  return [...answered, { method: "DELETE", path: "/orders/7", status: 404, ms: 1, note: "No saved example matches DELETE /orders/7." }];
}

// The request of a call that no saved request had: made once, then updated.
function recordedRequest(data: PreviewData, collectionId: string, base: string): Call {
  const folderName = "Recorded requests";
  const created: ItemRow[] = [];
  let folder = [...data.items.values()].find((item) => item.collectionId === collectionId && item.parentId === null && item.kind === "folder" && item.name === folderName);
  if (!folder) {
    folder = addItem(data, { collectionId, parentId: null, kind: "folder", name: folderName, data: { description: "", auth: { type: "inherit" }, scripts: {} } });
    created.push(rowOf(folder));
  }
  const parentId = folder.id;
  let request = [...data.items.values()].find((item) => item.parentId === parentId && item.name === "/orders/7");
  const saved = request ? "updated" : "new";
  if (!request) {
    const requestData: RequestData = { method: "GET", url: `${base}/orders/7`, params: [], headers: [], body: { mode: "none" }, auth: { type: "inherit" }, scripts: {}, description: "", examples: 1 };
    request = addItem(data, { collectionId, parentId, kind: "request", name: "/orders/7", data: requestData });
    created.push(rowOf(request));
  }
  return { method: "GET", path: "/orders/7", status: 200, ms: 48, live: true, saved, request: request.name, requestId: request.id, example: "/orders/7", created, examples: 1 };
}

// A new example of the collection's first request.
function recordedExample(data: PreviewData, item: PreviewItem): Call {
  const path = pathOf(item.url!);
  const list = examplesOf(data).byRequest.get(item.id) ?? [];
  list.push({ id: crypto.randomUUID(), name: path, code: 200, status: "OK", headers: [{ key: "Content-Type", value: "application/json", enabled: true }], body: '{"ok": true}', language: "json", request: `${item.method} ${item.url}`, recorded: true });
  examplesOf(data).byRequest.set(item.id, list);
  const examples = exampleCount(item) + 1;
  item.data = { ...(item.data as RequestData), examples };
  return { method: item.method ?? "GET", path, status: 200, ms: 61, live: true, saved: "new", request: item.name, requestId: item.id, example: path, examples };
}

export const preview: PreviewModule = (ctx) => {
  const log = (server: PreviewServer, calls: Call[], every: number) =>
    calls.forEach((call, index) =>
      server.timers.push(setTimeout(() => ctx.send(server.channel, [{ id: server.nextId++, at: Date.now(), ...call }]), every * (index + 1))),
    );

  return {
    mock_start: ({ collectionId, port, onEvent }) => {
      const { servers } = mocksOf(ctx.data);
      const taken = [...servers.entries()].some(([id, server]) => id !== collectionId && server.port === port);
      if (taken) throw `Port ${port} is taken by another program: choose another one.`;
      const running = servers.get(collectionId);
      if (running) {
        running.channel = onEvent;
        return { port: running.port, routes: routesOf(ctx.data, collectionId) };
      }
      const server: PreviewServer = { port: port ?? 4010 + servers.size, channel: onEvent, nextId: 1, timers: [] };
      servers.set(collectionId, server);
      log(server, startCalls(ctx.data, collectionId), 400);
      return { port: server.port, routes: routesOf(ctx.data, collectionId) };
    },
    mock_stop: ({ collectionId }) => {
      const { servers } = mocksOf(ctx.data);
      servers.get(collectionId)?.timers.forEach(clearTimeout);
      servers.delete(collectionId);
      return null;
    },
    mock_record: ({ collectionId, recording }) => {
      const server = mocksOf(ctx.data).servers.get(collectionId);
      if (!recording || !server) return null;
      if (!/^https?:\/\//i.test(recording.target)) throw `“${recording.target}” is not an http or https address.`;
      const base = recording.variable ? `{{${recording.variable}}}` : recording.target.replace(/\/+$/, "");
      const first = collectionRequests(ctx.data, collectionId)[0];
      const calls = [recordedRequest(ctx.data, collectionId, base), ...(first ? [recordedExample(ctx.data, first)] : [])];
      log(server, [...calls, { method: "GET", path: "/avatar.png", status: 200, ms: 35, live: true, note: "Not recorded: the answer is not text." }], 50);
      return null;
    },
    mock_set_delay: () => null,
    mock_routes: ({ collectionId }) => routesOf(ctx.data, collectionId),
    mock_running: () => Object.fromEntries([...mocksOf(ctx.data).servers].map(([id, server]) => [id, server.port])),
  };
};
