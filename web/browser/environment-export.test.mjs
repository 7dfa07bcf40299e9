// Exporting an environment from its menu on the browser preview: secrets stay out unless asked for.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { openPage, useBrowser } from "./harness.mjs";

useBrowser();

describe("environment export", () => {
  it("offers the secrets switch turned off, then asks where to save", async () => {
    const { page, context, problems } = await openPage();
    await page.getByTestId("section-environments").click();
    const rows = page.getByTestId("environment-row");
    assert.deepEqual(await rows.getByTestId("environment-name").allTextContents(), ["Globals", "Development", "Production"]);
    await rows.nth(1).getByTestId("environment-more").click();
    await page.getByRole("menuitem", { name: "Export…" }).click();
    const dialog = page.getByTestId("environment-export");
    await dialog.waitFor();
    const secrets = dialog.getByRole("switch", { name: "Include secret values" });
    assert.equal(await secrets.isChecked(), false);
    assert.equal(await dialog.getByText("Secret variables are written with empty values.").count(), 1);
    await dialog.getByText("Include secret values").click();
    assert.equal(await secrets.isChecked(), true);
    assert.equal(await dialog.getByText("Secret values are written into the file as they are: keep it safe.").count(), 1);
    await dialog.getByTestId("environment-export-run").click();
    await page.getByTestId("toast").filter({ hasText: "Exported “Development”" }).waitFor();
    const calls = await page.evaluate(() => window.larkspireMock.calls);
    const asked = calls.indexOf("plugin:dialog|save answered");
    assert.ok(asked >= 0 && calls.indexOf("export_environment") > asked, calls.join("\n"));
    assert.deepEqual(problems, []);
    await context.close();
  });
});
