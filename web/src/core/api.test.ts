import { describe, expect, it } from "vitest";
import type { Args, ChannelHandle, HttpRequest } from "./contract";
import { createApi, type Transport } from "./api";

const anyRequest: HttpRequest = { execId: "e", method: "GET", url: "http://127.0.0.1/", headers: [], body: { kind: "none" }, options: { followRedirects: true, maxRedirects: 10, verifyTls: true, timeoutMs: 1000, httpVersion: "auto", cookies: true } };

function recordingTransport(answer: (command: string, args: Args) => unknown = () => null) {
  const calls: { command: string; args: Args }[] = [];
  const channels: ((message: unknown) => void)[] = [];
  const transport: Transport = {
    isDesktop: true,
    invoke: async <T,>(command: string, args: Args = {}) => {
      calls.push({ command, args });
      return answer(command, args) as T;
    },
    listen: async () => () => {},
    channel: <T,>(callback: (message: T) => void): ChannelHandle => {
      channels.push(callback as (message: unknown) => void);
      return { channel: channels.length };
    },
  };
  return { transport, calls, channels };
}

describe("createApi", () => {
  it("sends a member's arguments under the command's keys, trailing ones as null", async () => {
    const { transport, calls } = recordingTransport();
    const api = createApi(transport);
    await api.moveItem("i", "c", null, 2);
    await api.createCollection("New");
    await api.historyList();
    await api.cookieDelete({ domain: "d", path: "/", name: "n" });
    expect(calls).toEqual([
      { command: "move_item", args: { id: "i", collectionId: "c", parentId: null, index: 2 } },
      { command: "create_collection", args: { name: "New", data: null } },
      { command: "history_list", args: { limit: null, before: null } },
      { command: "cookie_delete", args: { domain: "d", path: "/", name: "n" } },
    ]);
  });

  it("makes a channel for a send only when a callback is given", async () => {
    const { transport, calls, channels } = recordingTransport();
    const api = createApi(transport);
    await api.sendRequest(anyRequest, null);
    await api.sendRequest(anyRequest, null, () => {});
    expect(calls.map((call) => call.args.onEvents)).toEqual([null, { channel: 1 }]);
    expect(channels).toHaveLength(1);
  });

  const sendFailures = [
    { name: "a send error stays as it is", thrown: { kind: "dns", message: "no host", timings: null, log: [], historyId: 3 }, expected: { kind: "dns", message: "no host", historyId: 3 } },
    { name: "a plain text becomes an internal error", thrown: "broken", expected: { kind: "internal", message: "broken", log: [], historyId: null } },
    { name: "an object without kind becomes internal with its message", thrown: { message: "odd" }, expected: { kind: "internal", message: "odd" } },
  ];
  for (const { name, thrown, expected } of sendFailures) {
    it(name, async () => {
      const { transport } = recordingTransport(() => {
        throw thrown;
      });
      await expect(createApi(transport).sendRequest(anyRequest, null)).rejects.toMatchObject(expected);
    });
  }

  it("wraps a single chosen path in an array and answers null for a cancelled dialog", async () => {
    let answer: unknown = "/a/file.json";
    const { transport } = recordingTransport(() => answer);
    const api = createApi(transport);
    expect(await api.pickPaths({ multiple: false })).toEqual(["/a/file.json"]);
    answer = null;
    expect(await api.pickPaths({ multiple: true })).toBeNull();
  });

  it("answers the lkviz address of a visualization page by the web view's platform", async () => {
    const { visualizationAddress } = await import("./api");
    expect(visualizationAddress("p1", "Mozilla/5.0 (Windows NT 10.0)")).toBe("http://lkviz.localhost/p1");
    expect(visualizationAddress("p1", "Mozilla/5.0 (X11; Linux x86_64)")).toBe("lkviz://localhost/p1");
  });
});
