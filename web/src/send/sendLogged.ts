// `send_request` with its console entry: sending, then done or failed.
import { coreApi } from "../core/current";
import { toSendError } from "../core/api";
import type { HistoryInput, HttpRequest, ResponseMeta, StreamEvent } from "../core/contract";
import { useConsole, type ConsoleSource, type RequestSummary, type SummaryBody } from "../stores/console";

const keptLogLines = 200;

function summaryBody(body: unknown): SummaryBody {
  const given = body as { kind?: string; text?: string; path?: string; parts?: { name: string; value?: string; filePath?: string }[] } | undefined;
  if (given?.kind === "text") return { kind: "text", text: given.text ?? "" };
  if (given?.kind === "file") return { kind: "file", path: given.path ?? "" };
  if (given?.kind === "multipart") return { kind: "multipart", parts: given.parts ?? [] };
  return { kind: "none" };
}

function summaryOf(request: HttpRequest): RequestSummary {
  return {
    method: String(request.method),
    url: String(request.url),
    headers: (request.headers as { key: string; value: string }[] | undefined) ?? [],
    body: summaryBody(request.body),
  };
}

const headLines = (log: { kind: string; text: string }[]) => log.filter((line) => line.kind === "out").map((line) => line.text);

export async function sendLogged(request: HttpRequest, history: HistoryInput | null, from: ConsoleSource, onEvents?: (events: StreamEvent[]) => void): Promise<ResponseMeta> {
  const console = useConsole.getState();
  const id = console.add({ type: "request", from, request: summaryOf(request), state: "sending" });
  try {
    const meta = await coreApi().sendRequest(request, history, onEvents);
    const { log, ...rest } = meta;
    useConsole.getState().update(id, { state: "done", meta: rest as ResponseMeta, head: headLines(log) });
    return meta;
  } catch (error) {
    const failure = toSendError(error);
    useConsole.getState().update(id, { state: "error", error: { ...failure, log: failure.log.slice(0, keptLogLines) }, head: headLines(failure.log) });
    throw failure;
  }
}
