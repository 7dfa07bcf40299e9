// The Postman account steps of the import dialog on the browser preview's sample account.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { openPage, useBrowser } from "./harness.mjs";

useBrowser();

const key = "PMAK-0123456789abcdef01234567-0123456789abcdef0123456789abcdef01";

async function connect(page, typed = key) {
  await page.getByTestId("sidebar-import").click();
  const dialog = page.getByTestId("import-dialog");
  await dialog.getByTestId("import-account").click();
  const field = dialog.getByTestId("postman-key");
  await field.fill(typed);
  await field.press("Enter");
  return dialog;
}

const calls = (page) => page.evaluate(() => window.larkspireMock.calls);

describe("Postman account import", () => {
  it("keeps a refused key on the key step with the service's message", async () => {
    const { page, context, problems } = await openPage();
    const dialog = await connect(page, "not-a-postman-key");
    const error = dialog.getByTestId("postman-error");
    await error.waitFor();
    assert.equal(await error.textContent(), "Postman did not accept the API key. Check it, or create a new one in Postman: Settings → API keys.");
    assert.equal(await dialog.getByTestId("postman-key").getAttribute("type"), "password");
    assert.equal(await dialog.getByTestId("postman-key").inputValue(), "not-a-postman-key");
    await dialog.getByRole("button", { name: "Back" }).click();
    await dialog.getByTestId("import-drop").waitFor();
    assert.deepEqual(problems, []);
    await context.close();
  });

  it("lists the account, picks what was not imported and imports it with progress", async () => {
    const { page, context, problems } = await openPage();
    const dialog = await connect(page);
    const picks = dialog.getByTestId("postman-pick-step");
    await picks.waitFor();
    assert.equal(await picks.getByTestId("postman-user").textContent(), "Account: Alex Morgan");
    const workspaces = picks.getByTestId("postman-workspace");
    assert.equal(await workspaces.count(), 3);
    assert.equal(await workspaces.nth(2).getByText("Nothing to import here.").count(), 1);
    assert.equal(await workspaces.nth(2).getByRole("checkbox", { name: "Public APIs" }).isDisabled(), true);
    const acme = picks.getByTestId("postman-pick").filter({ hasText: "Acme Store API" });
    assert.equal(await acme.getByText("already in Larkspire").count(), 1);
    assert.equal(await acme.getByRole("checkbox").isChecked(), false);
    assert.equal(await dialog.getByTestId("postman-selected").textContent(), "Selected: 5");
    assert.equal(await picks.getByTestId("postman-pick").filter({ hasText: "Globals" }).textContent(), "Globals 3 variables · merged into Larkspire’s globals");

    // A workspace's own tick box takes all of its picks in or out.
    const personal = workspaces.nth(0).getByRole("checkbox", { name: "My Workspace" });
    await personal.click();
    assert.equal(await dialog.getByTestId("postman-selected").textContent(), "Selected: 6");
    await personal.click();
    assert.equal(await dialog.getByTestId("postman-selected").textContent(), "Selected: 1");
    await picks.getByTestId("postman-pick").filter({ hasText: "Sandbox" }).getByRole("checkbox").check();
    assert.equal(await personal.evaluate((box) => box.indeterminate), true);

    await dialog.getByTestId("postman-import").click();
    const text = dialog.getByTestId("postman-download-text");
    await text.waitFor();
    await page.waitForFunction(() => document.querySelector('[data-testid="postman-download-text"]')?.textContent?.startsWith("Downloading “"));
    const report = dialog.getByTestId("import-report");
    await report.waitFor();
    assert.equal(await dialog.getByTestId("tile-collections").textContent(), "2 collections");
    await dialog.getByRole("button", { name: "Import more" }).click();
    await dialog.getByTestId("import-account").click();
    assert.equal(await dialog.getByTestId("postman-key").inputValue(), "", "the key is gone after the import");
    assert.deepEqual(problems, []);
    await context.close();
  });

  it("comes back to the picks without an error after a cancel", async () => {
    const { page, context, problems } = await openPage({
      init: () => {
        window.larkspirePreviewSeed = { kv: { "preview.postman.hold": "1" } };
      },
    });
    const dialog = await connect(page);
    await dialog.getByTestId("postman-pick-step").waitFor();
    await dialog.getByTestId("postman-import").click();
    await page.waitForFunction(() => document.querySelector('[data-testid="postman-download-text"]')?.textContent?.startsWith("Downloading “"));
    assert.equal(await dialog.getByText("0 of 5").count(), 1);
    await dialog.getByTestId("postman-cancel").click();
    await dialog.getByTestId("postman-pick-step").waitFor();
    assert.equal(await dialog.getByTestId("postman-error").count(), 0);
    assert.ok((await calls(page)).includes("postman_import_cancel"));
    assert.equal(await dialog.getByTestId("postman-selected").textContent(), "Selected: 5");
    assert.deepEqual(problems, []);
    await context.close();
  });
});
