// The browser preview's history list and saved examples. History rows live in the
// sends' slot ("sends"), which the response feature's preview fills.
import type { ExampleRow, HistoryDetail, RequestData } from "../../core/contract";
import { previewSlot, type PreviewData } from "../../preview/data";
import type { PreviewModule } from "../../preview/transport";

interface Sends {
  bodies: Map<string, Uint8Array>;
  history: HistoryDetail[];
  streams: Map<string, () => void>;
  nextHistoryId: number;
}

const sends = (data: PreviewData) => previewSlot<Sends>(data, "sends", () => ({ bodies: new Map(), history: [], streams: new Map(), nextHistoryId: 1 }));
const examples = (data: PreviewData) => previewSlot<{ byRequest: Map<string, ExampleRow[]> }>(data, "examples", () => ({ byRequest: new Map() }));

function setCount(data: PreviewData, requestId: string, count: number) {
  const item = data.items.get(requestId);
  if (item) item.data = { ...(item.data as RequestData), examples: count };
}

export const preview: PreviewModule = (ctx) => ({
  history_list: ({ limit, before }) =>
    sends(ctx.data)
      .history.filter((detail) => before === null || detail.entry.id < before)
      .slice(0, limit ?? 1000)
      .map((detail) => detail.entry),
  history_delete: ({ id }) => {
    const store = sends(ctx.data);
    store.history = store.history.filter((detail) => detail.entry.id !== id);
    return null;
  },
  history_clear: () => {
    sends(ctx.data).history = [];
    return null;
  },
  request_examples: ({ id }) => examples(ctx.data).byRequest.get(id) ?? [],
  save_response_example: ({ id, example }) => {
    const item = ctx.data.items.get(id);
    if (!item) throw `Not found: request ${id}`;
    const list = examples(ctx.data).byRequest.get(id) ?? [];
    const request = example.request;
    list.push({
      id: crypto.randomUUID(),
      name: example.name,
      code: example.code,
      status: example.status,
      headers: example.headers.map(([key, value]) => ({ key, value, enabled: true })),
      body: example.body,
      language: example.language,
      request: `${request.method} ${request.url}`,
    });
    examples(ctx.data).byRequest.set(id, list);
    setCount(ctx.data, id, list.length);
    return list;
  },
  delete_response_example: ({ id }) => {
    for (const [requestId, list] of examples(ctx.data).byRequest) {
      const kept = list.filter((example) => example.id !== id);
      if (kept.length === list.length) continue;
      examples(ctx.data).byRequest.set(requestId, kept);
      setCount(ctx.data, requestId, kept.length);
    }
    return null;
  },
});
