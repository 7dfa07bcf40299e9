// The browser preview's sends: rough answers by address, kept bodies, history,
// the failure kinds under "/error/<kind>", and a stream of server-sent events.
import type { HistoryDetail, HistoryEntry, HistoryInput, HttpRequest, ResponseMeta, SendError, StreamEvent } from "../../core/contract";
import { previewSlot, type PreviewData } from "../../preview/data";
import type { PreviewContext, PreviewModule } from "../../preview/transport";

interface Kept {
  bodies: Map<string, Uint8Array>;
  history: HistoryDetail[];
  streams: Map<string, () => void>;
  nextHistoryId: number;
}

const kept = (data: PreviewData) => previewSlot<Kept>(data, "sends", () => ({ bodies: new Map(), history: [], streams: new Map(), nextHistoryId: 1 }));

const failureKinds = ["expects_tls", "http2_only", "not_http", "connect", "dns", "timeout", "tls"];
const failureMessages: Record<string, string> = {
  expects_tls: "\\x15\\x03\\x01\\x00\\x02\\x02P",
  http2_only: "\\x00\\x00\\x12\\x04\\x00\\x00\\x00\\x00\\x00",
  not_http: "SSH-2.0-OpenSSH_9.2p1",
  connect: "Connection refused",
  dns: "Could not resolve host: api.acme-store.example",
  timeout: "Timeout was reached",
  tls: "SSL certificate problem: self-signed certificate",
};

const encoder = new TextEncoder();
const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));
const timings = (total: number) => ({ dns: 4.2, tcp: 11.5, tls: 23.1, wait: total - 50, download: 11.2, redirect: 0, total });

const sampleUsers = () =>
  JSON.stringify({ page: 1, users: ["Ada", "Grace", "Linus", "Margaret", "Dennis", "Barbara"].map((name, index) => ({ id: index + 1, name, email: `${name.toLowerCase()}@example.com` })) });

const samplePage =
  '<!doctype html><html><head><title>Acme</title><style>h1{color:#4a5}</style></head><body><h1>Acme Store</h1><p id="note">Static page</p><script>document.getElementById("note").textContent = "script ran"</script></body></html>';

// A 1×1 PNG.
const pixel = Uint8Array.from(atob("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg=="), (c) => c.charCodeAt(0));

// A JSON text of about `size` bytes, for the view's limits.
function largeJson(size: number): string {
  const row = JSON.stringify({ id: 0, name: "row", tags: ["a", "b"], note: "x".repeat(60) });
  const count = Math.max(1, Math.floor(size / (row.length + 1)));
  const rows = new Array<string>(count);
  for (let index = 0; index < count; index += 1) rows[index] = row.replace('"id":0', `"id":${index}`);
  return `[${rows.join(",")}]`;
}

interface Answer {
  status: number;
  contentType: string;
  bodyKind: ResponseMeta["bodyKind"];
  body: Uint8Array;
  headers: [string, string][];
}

function answerFor(request: HttpRequest, url: URL, cookiesOn: boolean): Answer {
  const headers: [string, string][] = [["Server", "preview"], ["Date", new Date().toUTCString()]];
  if (cookiesOn && /login|auth|token/.test(url.pathname)) headers.push(["Set-Cookie", "session=pv-7d41; Path=/; HttpOnly; SameSite=Lax"]);
  const large = /\/large\/(\d+)/.exec(url.pathname);
  if (large) return { status: 200, contentType: "application/json", bodyKind: "json", body: encoder.encode(largeJson(Number(large[1]))), headers };
  if (url.pathname.includes("image/png")) return { status: 200, contentType: "image/png", bodyKind: "image", body: pixel, headers };
  if (url.pathname.endsWith(".html") || url.pathname.includes("/html")) return { status: 200, contentType: "text/html; charset=utf-8", bodyKind: "html", body: encoder.encode(samplePage), headers };
  if (url.pathname.includes("status/404")) return { status: 404, contentType: "application/json", bodyKind: "json", body: encoder.encode('{"error":"Not found"}'), headers };
  return { status: request.method === "POST" ? 201 : 200, contentType: "application/json", bodyKind: "json", body: encoder.encode(sampleUsers()), headers };
}

function metaOf(request: HttpRequest, url: URL, answer: Answer, historyId: number | null): ResponseMeta {
  const headers: [string, string][] = [["Content-Type", answer.contentType], ["Content-Length", String(answer.body.length)], ...answer.headers];
  return {
    execId: String(request.execId),
    status: answer.status,
    statusText: answer.status === 404 ? "Not Found" : answer.status === 201 ? "Created" : "OK",
    httpVersion: "1.1",
    headers,
    url: url.href,
    remoteAddress: "203.0.113.7:443",
    bodySize: answer.body.length,
    headersSize: 180,
    contentType: answer.contentType,
    bodyKind: answer.bodyKind,
    charset: "utf-8",
    redirects: 0,
    log: [
      { kind: "info", text: `Connected to ${url.host}` },
      { kind: "out", text: `${request.method} ${url.pathname} HTTP/1.1` },
      { kind: "in", text: `HTTP/1.1 ${answer.status}` },
    ],
    logTruncated: false,
    historyId,
    timings: timings(180),
    jar: { saved: answer.headers.some(([name]) => name === "Set-Cookie") ? 1 : 0, removed: 0 },
    stream: null,
  };
}

function remember(data: PreviewData, request: HttpRequest, history: HistoryInput | null, meta: ResponseMeta | null, error: string | null): number | null {
  if (!history) return null;
  const store = kept(data);
  const id = store.nextHistoryId++;
  const entry: HistoryEntry = {
    id,
    createdAt: Date.now(),
    itemId: history.itemId ?? null,
    name: history.name ?? null,
    method: String(request.method),
    url: String(request.url),
    status: meta?.status ?? null,
    size: meta?.bodySize ?? null,
    durationMs: meta?.timings.total ?? null,
    error,
  };
  store.history.unshift({ entry, request: history.request, response: meta ? { ...meta, historyId: id } : null, hasBody: meta !== null });
  return id;
}

interface StreamedBody {
  end: "closed" | "stopped";
  events: number;
  // The events as an event-stream text, the body the core would keep.
  text: string;
}

async function streamEvents(ctx: PreviewContext, channel: Parameters<PreviewContext["send"]>[0], execId: string): Promise<StreamedBody> {
  let stopped = false;
  let text = "";
  let events = 0;
  kept(ctx.data).streams.set(execId, () => (stopped = true));
  for (let index = 1; index <= 12 && !stopped; index += 1) {
    await pause(450);
    if (stopped) break;
    const status = index % 4 === 0;
    const data = status ? JSON.stringify({ status: "ok", sequence: index }) : `tick ${index}`;
    const event: StreamEvent = { at: Date.now(), event: status ? "status" : "tick", data, id: String(index), size: data.length };
    ctx.send(channel, [event]);
    text += `event: ${event.event}\nid: ${index}\ndata: ${data}\n\n`;
    events += 1;
  }
  kept(ctx.data).streams.delete(execId);
  ctx.end(channel);
  return { end: stopped ? "stopped" : "closed", events, text };
}

export const preview: PreviewModule = (ctx) => ({
  send_request: async ({ request, history, onEvents }) => {
    await pause(140 + Math.random() * 120);
    const url = new URL(String(request.url));
    const kind = failureKinds.find((name) => url.pathname.includes(`/error/${name}`));
    if (kind) {
      const historyId = remember(ctx.data, request, history, null, failureMessages[kind]);
      throw { kind, message: failureMessages[kind], timings: null, log: [{ kind: "info", text: `Trying ${url.host}…` }], historyId } satisfies SendError;
    }
    const options = request.options as { cookies?: boolean } | undefined;
    const execId = String(request.execId);
    if (onEvents && /events|stream|sse/.test(url.pathname)) {
      const streamed = await streamEvents(ctx, onEvents, execId);
      const body = encoder.encode(streamed.text);
      const answer: Answer = { status: 200, contentType: "text/event-stream", bodyKind: "text", body, headers: [] };
      const meta = { ...metaOf(request, url, answer, null), stream: { events: streamed.events, end: streamed.end } };
      kept(ctx.data).bodies.set(execId, body);
      return { ...meta, historyId: remember(ctx.data, request, history, meta, null) };
    }
    const answer = answerFor(request, url, options?.cookies !== false);
    kept(ctx.data).bodies.set(execId, answer.body);
    const meta = metaOf(request, url, answer, null);
    return { ...meta, historyId: remember(ctx.data, request, history, meta, null) };
  },
  cancel_request: ({ execId }) => {
    kept(ctx.data).streams.get(execId)?.();
    return null;
  },
  response_body: ({ execId, historyId, pretty }) => {
    const store = kept(ctx.data);
    const fromHistory = historyId === null ? undefined : (store.history.find((detail) => detail.entry.id === historyId)?.response as ResponseMeta | undefined);
    const body = store.bodies.get(execId ?? "") ?? (fromHistory ? store.bodies.get(fromHistory.execId) : undefined);
    if (!body) throw "Not found: response body";
    if (!pretty) return body.slice().buffer;
    try {
      return encoder.encode(JSON.stringify(JSON.parse(new TextDecoder().decode(body)), null, 2)).buffer;
    } catch {
      return body.slice().buffer;
    }
  },
  save_response_body: ({ execId }) => {
    if (!kept(ctx.data).bodies.has(execId ?? "")) throw "Not found: response body";
    return null;
  },
  history_get: ({ id }) => {
    const detail = kept(ctx.data).history.find((entry) => entry.entry.id === id);
    if (!detail) throw `Not found: history entry ${id}`;
    return detail;
  },
});
