// The console on the browser preview: the panel, its filters, search and badge.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { openPage, useBrowser } from "./harness.mjs";

useBrowser();

describe("the console", () => {
  it("opens from the activity bar and closes from its bar", async () => {
    const { page, context, problems } = await openPage();
    await page.getByTestId("console-button").click();
    const panel = page.getByTestId("console-panel");
    await panel.getByText("Requests you send and what scripts print show up here.").waitFor();
    assert.equal(await page.getByRole("button", { name: "Clear the console" }).isDisabled(), true);
    await page.getByRole("button", { name: "Close the console" }).click();
    await panel.waitFor({ state: "detached" });
    assert.deepEqual(problems, []);
    await context.close();
  });
});
