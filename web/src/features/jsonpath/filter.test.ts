import { afterEach, describe, expect, it, vi } from "vitest";
import { answerFilter, BodyKeeper } from "./filter";
import { FilterClient, type FilterWorker } from "./client";
import type { FilterAnswer, FilterRequest } from "./types";

const body = JSON.stringify({
  items: [
    { id: 1, price: 5.50, email: "a@x" },
    { id: 2, price: 12, meta: { email: "b@x" } },
    { id: 3, price: "4" },
    { id: 4 },
  ],
  email: "top@x",
});

function ask(query: string, text = body): FilterAnswer {
  return answerFilter({ id: 1, key: "k", text, query }, new BodyKeeper());
}

const matchesOf = (query: string, text = body) => {
  const answer = ask(query, text);
  if (!answer.ok) throw new Error(JSON.stringify(answer));
  return JSON.parse(answer.text);
};

describe("the filter", () => {
  it.each([
    ["items[0].id", [1]],
    [".items[1].id", [2]],
    ["[ 'email' ]", ["top@x"]],
    // Each visited node takes the selector, the root first.
    ["$..email", ["top@x", "a@x", "b@x"]],
    ["$.items[?(@.price < 10)].id", [1]],
    ["$.items[-1].id", [4]],
    ["$.items[::-1].id", [4, 3, 2, 1]],
    ["$.items.1.id", [2]],
    ["$.items[?(@.meta)].id", [2]],
    ["$.items[?(!@.price || @.price == '4')].id", [3, 4]],
  ])("%s finds %j", (query, expected) => {
    expect(matchesOf(query)).toEqual(expected);
  });

  it("answers the matches as a JSON array with two spaces and numbers as written", () => {
    expect(ask("$.items[0].price", '{"items":[{"price":5.50}]}')).toEqual({ id: 1, ok: true, count: 1, text: "[\n  5.50\n]" });
  });

  it.each([
    ["$.items[0", 9],
    ["items[0", 7],
    ["  items[?(@.a ==)]", 16],
    ["$.items[?(@.a == 1]", 18],
  ])("reports the error of %j at %i in the typed text", (query, pos) => {
    expect(ask(query)).toEqual({ id: 1, ok: false, error: "path", pos });
  });

  it.each([
    ["text", "not json"],
    ["an empty body", ""],
    ["text after the value", '{"a":1} extra'],
    ["nesting past 1,000 levels", "[".repeat(1001) + "]".repeat(1001)],
  ])("refuses %s as not JSON", (_name, text) => {
    expect(ask("$.a", text)).toEqual({ id: 1, ok: false, error: "json" });
  });
});

class HeldWorker implements FilterWorker {
  onmessage: FilterWorker["onmessage"] = null;
  readonly received: FilterRequest[] = [];
  terminated = false;

  postMessage(request: FilterRequest) {
    this.received.push(request);
  }

  terminate() {
    this.terminated = true;
  }

  answer(request: FilterRequest) {
    this.onmessage?.({ data: answerFilter(request, new BodyKeeper()) });
  }
}

describe("the time limit of a query", () => {
  afterEach(() => vi.useRealTimers());

  it("stops a slow query, reports it, and runs the queries behind it in a new worker", async () => {
    vi.useFakeTimers();
    const workers: HeldWorker[] = [];
    const client = new FilterClient(() => {
      workers.push(new HeldWorker());
      return workers[workers.length - 1];
    }, 1000);
    const slow = client.filter("k", body, "$..email");
    await vi.advanceTimersByTimeAsync(600);
    const next = client.filter("k", body, "$.email");
    await vi.advanceTimersByTimeAsync(400);
    expect(await slow).toMatchObject({ ok: false, error: "other", message: "the expression ran longer than 1 s and was stopped" });
    expect(workers[0].terminated).toBe(true);
    expect(workers).toHaveLength(2);
    expect(workers[1].received.map((request) => request.query)).toEqual(["$.email"]);
    workers[1].answer(workers[1].received[0]);
    expect(await next).toMatchObject({ ok: true, count: 1 });
    const later = client.filter("k", body, "$.items[0].id");
    workers[1].answer(workers[1].received[1]);
    expect(await later).toMatchObject({ ok: true, text: "[\n  1\n]" });
  });
});
