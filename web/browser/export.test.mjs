// Exporting a collection from its menu on the browser preview.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { openPage, useBrowser } from "./harness.mjs";

useBrowser();

const row = (page, name) => page.locator(`[data-testid=tree-row]:has([data-testid=tree-name]:text-is("${name}"))`);

describe("collection export", () => {
  it("asks where to save and tells the collection was exported", async () => {
    const { page, context, problems } = await openPage();
    await row(page, "Acme Store API").hover();
    await row(page, "Acme Store API").getByTestId("tree-more").click();
    await page.getByRole("menuitem", { name: "Export…" }).click();
    await page.getByTestId("toast").filter({ hasText: "Exported “Acme Store API”" }).waitFor();
    const calls = await page.evaluate(() => window.larkspireMock.calls);
    const asked = calls.indexOf("plugin:dialog|save answered");
    assert.ok(asked >= 0 && calls.indexOf("export_collection") > asked, calls.join("\n"));
    assert.deepEqual(problems, []);
    await context.close();
  });
});
