import { beforeEach, describe, expect, it, vi } from "vitest";
import { chooseCoreApi } from "../../core/current";
import { createMockApi } from "../../preview/mock";
import { resetAllStores } from "../../stores/store";
import { useUi } from "../../stores/ui";
import { useSockets } from "./store";

const target = { url: "wss://echo.example/socket", headers: [], verifyTls: true, timeoutMs: 0 };
const session = () => useSockets.getState().sessions.tab;

describe("the sockets of the tabs", () => {
  beforeEach(() => {
    resetAllStores();
    chooseCoreApi(createMockApi());
  });

  it("connects, sends text and base64, sees both come back and closes with a code", async () => {
    await useSockets.getState().connect("tab", target);
    await vi.waitFor(() => expect(session().status).toBe("open"));
    expect(await useSockets.getState().send("tab", '{"hello": 1}', "json")).toBe(true);
    expect(await useSockets.getState().send("tab", "AAEC/w==", "base64")).toBe(true);
    await vi.waitFor(() => expect(session().counts.received).toBeGreaterThanOrEqual(3));
    const back = session().entries.filter((entry) => entry.type === "message" && !entry.out);
    expect(back.some((entry) => entry.type === "message" && entry.text === '{"hello": 1}')).toBe(true);
    expect(back.some((entry) => entry.type === "message" && entry.head === "000102ff")).toBe(true);
    await useSockets.getState().close("tab", 4000, "done");
    await vi.waitFor(() => expect(session().status).toBe("closed"));
    expect(session().entries.at(-1)).toMatchObject({ type: "closed", code: 4000, reason: "done" });
  });

  it("refuses a bad composer text with its toast and sends nothing", async () => {
    await useSockets.getState().connect("tab", target);
    await vi.waitFor(() => expect(session().status).toBe("open"));
    expect(await useSockets.getState().send("tab", "abc", "hex")).toBe(false);
    expect(useUi.getState().toasts.at(-1)?.text).toBe("The message is not hex: pairs of 0–9 and a–f, spaces allowed");
    expect(session().counts.sent).toBe(0);
  });

  it("shows a refused address as an error and a close", async () => {
    await useSockets.getState().connect("tab", { ...target, url: "http://not.a.socket" });
    await vi.waitFor(() => expect(session().status).toBe("closed"));
    expect(session().entries.map((entry) => entry.type)).toEqual(["error", "closed"]);
    expect(session().openedAt).toBeNull();
  });
});
