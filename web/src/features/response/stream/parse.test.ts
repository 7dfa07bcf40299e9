import { describe, expect, it } from "vitest";
import { parseEventStream } from "./parse";

const pick = (body: string) => parseEventStream(body).events.map(({ event, data, id, retry, n }) => ({ event, data, id, retry, n }));

describe("reading a saved event stream", () => {
  it.each([
    { name: "data lines join with line feeds", body: "data: a\ndata: b\n\n", events: [{ event: "message", data: "a\nb", id: undefined, retry: undefined, n: 1 }] },
    { name: "the last event without its blank line is left out", body: "data: one\n\ndata: two\n", events: [{ event: "message", data: "one", id: undefined, retry: undefined, n: 1 }] },
    { name: "an unfinished last line is dropped", body: "data: one\n\ndata: tw", events: [{ event: "message", data: "one", id: undefined, retry: undefined, n: 1 }] },
    { name: "a retry with a letter is ignored, digits set it", body: "retry: 12a\ndata: x\n\nretry: 3000\ndata: y\n\n", events: [
      { event: "message", data: "x", id: undefined, retry: undefined, n: 1 },
      { event: "message", data: "y", id: undefined, retry: 3000, n: 2 },
    ] },
    { name: "types, ids and comments; the id does not carry over", body: "\uFEFF: hello\r\nevent: tick\r\nid: 7\r\ndata:no blank\r\n\r\ndata: next\r\n\r\n", events: [
      { event: "tick", data: "no blank", id: "7", retry: undefined, n: 1 },
      { event: "message", data: "next", id: undefined, retry: undefined, n: 2 },
    ] },
    { name: "an id holding NUL is refused; a field without colon is a name", body: "id: a\u0000b\ndata\ndata: x\n\n", events: [{ event: "message", data: "\nx", id: undefined, retry: undefined, n: 1 }] },
    { name: "blank lines without data make no event; CR alone breaks lines", body: "event: lone\r\rdata: z\r\r", events: [{ event: "message", data: "z", id: undefined, retry: undefined, n: 1 }] },
  ])("$name", ({ body, events }) => {
    expect(pick(body)).toEqual(events);
  });

  it("keeps the newest 2,000 events, numbered by their place, and counts the older ones", () => {
    const body = Array.from({ length: 2001 }, (_, index) => `data: ${index + 1}\n\n`).join("");
    const { events, dropped } = parseEventStream(body);
    expect(dropped).toBe(1);
    expect(events).toHaveLength(2000);
    expect([events[0].n, events[0].data, events[1999].n]).toEqual([2, "2", 2001]);
    expect(events[0].size).toBe(1);
  });

  it("sizes data in UTF-8 bytes", () => {
    expect(parseEventStream("data: é€\n\n").events[0].size).toBe(5);
  });
});
