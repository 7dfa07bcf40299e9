import { describe, expect, it } from "vitest";
import { createMockApi } from "./mock";

describe("mockApi", () => {
  it("answers the first screen's call and rejects what it does not know with the core's text", async () => {
    const api = createMockApi();
    expect(api.isDesktop).toBe(false);
    await expect(api.appInfo()).resolves.toMatchObject({ version: "0.8.1" });
    await expect(api.invoke("load_workspace")).rejects.toBe("Command load_workspace not found");
  });

  it("gives each channel its own id", () => {
    const api = createMockApi();
    expect(api.channel(() => {}).channel).not.toBe(api.channel(() => {}).channel);
  });
});
