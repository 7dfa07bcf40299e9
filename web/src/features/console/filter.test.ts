import { beforeEach, describe, expect, it } from "vitest";
import { resetAllStores } from "../../stores/store";
import { maxConsoleEntries, useConsole, type NewConsoleEntry, type RequestEntry } from "../../stores/console";
import { useSettings } from "../../stores/settings";
import { badgeText, sourceLabel, visibleEntries } from "./filter";

const meta = (status: number) => ({ status, statusText: "Status" }) as RequestEntry["meta"];
const request = (status: number | null, kind?: string): NewConsoleEntry => ({
  type: "request",
  from: { name: "Get user" },
  request: { method: "GET", url: `http://127.0.0.1/${status ?? kind}`, headers: [], body: { kind: "none" } },
  state: kind ? "error" : "done",
  ...(status !== null ? { meta: meta(status) } : {}),
  ...(kind ? { error: { kind, message: `${kind} happened`, timings: null, log: [], historyId: null } } : {}),
});
const log = (level: "log" | "warn" | "error", text: string): NewConsoleEntry => ({ type: "log", from: { name: "Get user" }, line: { level, text, source: "Request", event: "test" } });
const scriptError: NewConsoleEntry = { type: "error", from: { name: "Get user" }, error: { source: "Request", event: "test", message: "TypeError: x is undefined" } };

const add = (...entries: NewConsoleEntry[]) => entries.map((entry) => useConsole.getState().add(entry));

beforeEach(() => resetAllStores());

describe("the console store", () => {
  it("drops the oldest entry when the 2,001st arrives", () => {
    for (let i = 0; i < maxConsoleEntries + 1; i++) add(log("log", `line ${i}`));
    const { entries } = useConsole.getState();
    expect(entries).toHaveLength(maxConsoleEntries);
    expect(entries[0].type === "log" && entries[0].line.text).toBe("line 1");
    expect(entries[0].id).toBe(2);
  });

  it("counts problems while the panel is closed, not cancels, and opening clears the count", () => {
    const [sending] = add({ ...(request(null) as Omit<RequestEntry, "id" | "at">), state: "sending" });
    add(request(null, "cancelled"), log("warn", "careful"), request(200));
    expect(useConsole.getState().unseen).toBe(0);
    useConsole.getState().update(sending, { state: "done", meta: meta(404) });
    add(scriptError);
    expect(useConsole.getState().unseen).toBe(2);
    useConsole.getState().seen();
    useSettings.setState({ consoleOpen: true });
    add(log("error", "boom"));
    expect(useConsole.getState().unseen).toBe(0);
  });

  it.each([
    [5, "5"],
    [99, "99"],
    [100, "99+"],
  ])("shows %i unseen as %s", (count, text) => expect(badgeText(count)).toBe(text));
});

describe("filtering", () => {
  beforeEach(() => add(request(500), request(200), scriptError, log("error", "console error"), log("warn", "console warn"), request(null, "cancelled")));

  const texts = (filter: "all" | "requests" | "logs" | "errors", query = "") =>
    visibleEntries(useConsole.getState().entries, filter, query).map((entry) =>
      entry.type === "request" ? entry.request.url : entry.type === "log" ? entry.line.text : entry.error.message,
    );

  it.each([
    ["errors", ["http://127.0.0.1/500", "TypeError: x is undefined", "console error"]],
    ["requests", ["http://127.0.0.1/500", "http://127.0.0.1/200", "http://127.0.0.1/cancelled"]],
    ["logs", ["TypeError: x is undefined", "console error", "console warn"]],
  ] as const)("%s shows its entries", (filter, shown) => expect(texts(filter)).toEqual(shown));

  it("finds request entries by status and any entry by its text, without case", () => {
    expect(texts("all", " 500 ")).toEqual(["http://127.0.0.1/500"]);
    expect(texts("all", "CONSOLE")).toEqual(["console error", "console warn"]);
    expect(texts("errors", "warn")).toEqual([]);
  });
});

describe("source labels", () => {
  it.each([
    [{ name: "Get user" }, "Get user"],
    [{ name: "Get user", script: true }, "pm.sendRequest from “Get user”"],
    [{ name: "Get user", agent: true }, "Get user · MCP"],
    [{ name: "Get user", run: { iteration: 1, iterations: 3 } }, "Get user · run 2/3"],
  ])("%j reads %s", (from, label) => expect(sourceLabel(from)).toBe(label));
});
