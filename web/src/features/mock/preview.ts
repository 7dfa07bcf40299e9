// The browser preview's mock servers: a port per collection, no listening socket.
import type { MockRoute } from "../../core/contract";
import { previewSlot, type PreviewData } from "../../preview/data";
import type { PreviewModule } from "../../preview/transport";

interface PreviewMocks {
  ports: Map<string, number>;
}

const mocksOf = (data: PreviewData) => previewSlot<PreviewMocks>(data, "mock", () => ({ ports: new Map() }));

function routesOf(data: PreviewData, collectionId: string): MockRoute[] {
  const routes: MockRoute[] = [];
  for (const item of data.items.values()) {
    if (item.collectionId !== collectionId || item.kind !== "request" || !item.url) continue;
    const path = item.url.replace(/^\s*(\{\{[^{}]+\}\}|[a-z]+:\/\/[^/]+)/i, "").split("?")[0] || "/";
    const examples = "examples" in item.data && typeof item.data.examples === "number" ? item.data.examples : 0;
    for (let index = 0; index < examples; index++)
      routes.push({ method: item.method ?? "GET", path, status: 200, example: `${item.name} ${index + 1}`, request: item.name, requestId: item.id });
  }
  return routes;
}

export const preview: PreviewModule = (ctx) => ({
  mock_start: ({ collectionId, port }) => {
    const mocks = mocksOf(ctx.data);
    const taken = [...mocks.ports.entries()].some(([id, used]) => id !== collectionId && used === port);
    if (taken) throw `Port ${port} is taken by another program: choose another one.`;
    const chosen = mocks.ports.get(collectionId) ?? port ?? 4010 + mocks.ports.size;
    mocks.ports.set(collectionId, chosen);
    return { port: chosen, routes: routesOf(ctx.data, collectionId) };
  },
  mock_stop: ({ collectionId }) => {
    mocksOf(ctx.data).ports.delete(collectionId);
    return null;
  },
  mock_record: () => null,
  mock_set_delay: () => null,
  mock_routes: ({ collectionId }) => routesOf(ctx.data, collectionId),
  mock_running: () => Object.fromEntries(mocksOf(ctx.data).ports),
});
