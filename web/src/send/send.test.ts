import { describe, expect, it } from "vitest";
import { useStreams } from "../stores/streams";
import { applyChanges, variableChanges } from "./scriptVariables";
import { proposedFileName } from "./sendTab";

describe("the file a response is saved to", () => {
  const cases: [string, string][] = [
    ["https://a.test/files/My%20Report.pdf?x=1", "My Report.pdf"],
    ["https://a.test/v2/users/", "users"],
    ["https://a.test", "response"],
    ["not a url", "response"],
  ];
  for (const [url, name] of cases) it(url, () => expect(proposedFileName(url)).toBe(name));
});

describe("the stream store", () => {
  it("numbers events, keeps the newest 2,000 and refuses a replaced send's events", () => {
    const streams = useStreams.getState();
    streams.start("tab", "one");
    const batch = (count: number) => Array.from({ length: count }, (_, index) => ({ at: index, event: "tick", data: String(index), size: 1 }));
    streams.add("tab", "one", batch(1500));
    streams.add("tab", "one", batch(1000));
    const kept = useStreams.getState().byExec.one;
    expect([kept.total, kept.events.length, kept.events[0].n, kept.events.at(-1)?.n]).toEqual([2500, 2000, 501, 2500]);
    useStreams.getState().start("tab", "two");
    expect(useStreams.getState().add("tab", "one", batch(1))).toBe(false);
    expect(useStreams.getState().byExec.one).toBeUndefined();
  });
});

describe("writing a run's variables back", () => {
  const row = (key: string, value: string, enabled = true) => ({ key, value, enabled });

  it("removes what a script unset and keeps what the user added meanwhile", () => {
    const before = [row("token", "old"), row("keep", "1")];
    const after = [row("keep", "1"), row("fresh", "new")];
    const storedNow = [row("token", "old"), row("keep", "1"), row("added", "by hand")];
    const changes = variableChanges(before, after);
    expect(changes).toEqual([
      { key: "fresh", row: row("fresh", "new") },
      { key: "token", row: null },
    ]);
    expect(applyChanges(storedNow, changes)).toEqual([row("keep", "1"), row("added", "by hand"), row("fresh", "new")]);
  });

  it("changes the effective row of a key: the last enabled one", () => {
    const stored = [row("a", "1"), row("a", "2"), row("a", "3", false)];
    expect(applyChanges(stored, [{ key: "a", row: row("a", "9") }])).toEqual([row("a", "1"), row("a", "9"), row("a", "3", false)]);
  });
});
