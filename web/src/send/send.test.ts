import { describe, expect, it } from "vitest";
import { useStreams } from "../stores/streams";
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
