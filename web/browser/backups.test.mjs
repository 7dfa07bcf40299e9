// Backups on the browser preview: making one, looking into one, a refused restore.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { openPage, useBrowser } from "./harness.mjs";

useBrowser();

const menu = (page, id) => page.evaluate((id) => window.larkspireMock.menu(id), id);

describe("backups", () => {
  it("makes a backup from the dialog and tells its size", async () => {
    const { page, context, problems } = await openPage();
    await menu(page, "backup");
    const dialog = page.getByTestId("backup-dialog");
    await dialog.getByRole("button", { name: "Save the backup…" }).click();
    const toast = page.getByTestId("toast").filter({ hasText: /^Backup saved, \d+ KB/ });
    await toast.waitFor();
    await dialog.waitFor({ state: "detached" });
    assert.ok(await page.evaluate(() => window.larkspireMock.calls.includes("backup_create answered")));
    // Its action shows the file in its folder and takes the toast away.
    await toast.getByRole("button", { name: "Show in Folder" }).click();
    await toast.waitFor({ state: "detached" });
    assert.ok(await page.evaluate(() => window.larkspireMock.calls.includes("reveal_file answered")));
    assert.deepEqual(problems, []);
    await context.close();
  });

  it("inspects a backup, refuses a restore with the wrong password and keeps the dialog open", async () => {
    const { page, context } = await openPage();
    await menu(page, "restore_backup");
    const dialog = page.getByTestId("restore-dialog");
    await dialog.waitFor();
    assert.match(await dialog.getByTestId("restore-made").textContent(), /^Made \d{1,2} \w+ \d{4}.* by Larkspire 0\.8\.1 · 1\.50 MB$/);
    const counts = await dialog.getByTestId("restore-counts").locator("li").allTextContents();
    assert.deepEqual(counts, ["2 collections", "19 requests", "3 environments", "0 responses in history", "0 cookies"]);
    await dialog.getByLabel("Password").fill("not the one");
    await dialog.getByRole("button", { name: "Replace all data and restart" }).click();
    assert.equal(await dialog.getByTestId("restore-error").textContent(), "The password does not open the vault’s secrets.");
    assert.equal(await dialog.isVisible(), true);
    await context.close();
  });

  it("refuses to look into a file that is not a backup", async () => {
    const { page, context } = await openPage({ init: () => (window.larkspirePreviewSeed = { pickPath: "/home/user/notes.txt" }) });
    await menu(page, "restore_backup");
    await page.getByTestId("toast").filter({ hasText: "This file is not a Larkspire backup." }).waitFor();
    assert.equal(await page.getByTestId("restore-dialog").count(), 0);
    await context.close();
  });
});
