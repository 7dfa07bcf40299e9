// A saved event-stream body read back as its events: the last unfinished line is
// dropped, the newest `keptStreamEvents` are numbered by their place in the stream.
import type { StreamEvent } from "../../../core/contract";
import { keptStreamEvents, type NumberedEvent } from "../../../stores/streams";

export interface ParsedStream {
  events: NumberedEvent[];
  // Events older than the kept ones.
  dropped: number;
}

const utf8Size = (text: string) => new TextEncoder().encode(text).length;

function linesOf(body: string): string[] {
  const text = body.startsWith("\uFEFF") ? body.slice(1) : body;
  const lines = text.split(/\r\n|\r|\n/);
  lines.pop();
  return lines;
}

export function parseEventStream(body: string): ParsedStream {
  const all: StreamEvent[] = [];
  let type = "";
  let data: string[] = [];
  let id: string | undefined;
  let retry: number | undefined;
  for (const line of linesOf(body)) {
    if (line === "") {
      if (data.length > 0) {
        const joined = data.join("\n");
        all.push({ at: 0, event: type || "message", data: joined, id, retry, size: utf8Size(joined), cut: false });
      }
      type = "";
      data = [];
      id = undefined;
      retry = undefined;
      continue;
    }
    if (line.startsWith(":")) continue;
    const colon = line.indexOf(":");
    const field = colon < 0 ? line : line.slice(0, colon);
    const raw = colon < 0 ? "" : line.slice(colon + 1);
    const value = raw.startsWith(" ") ? raw.slice(1) : raw;
    if (field === "event") type = value;
    else if (field === "data") data.push(value);
    else if (field === "id" && !value.includes("\0")) id = value;
    else if (field === "retry" && /^\d+$/.test(value)) retry = Number(value);
  }
  const dropped = Math.max(0, all.length - keptStreamEvents);
  return { events: all.slice(dropped).map((event, index) => ({ ...event, n: dropped + index + 1 })), dropped };
}
