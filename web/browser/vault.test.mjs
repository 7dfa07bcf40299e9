// The vault dialog on the browser preview: secrets added, edited, shown, copied and deleted.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { openPage, useBrowser } from "./harness.mjs";

useBrowser();

async function openVault(page) {
  await page.evaluate(() => window.larkspireMock.menu("vault"));
  const dialog = page.getByTestId("vault-dialog");
  await dialog.waitFor();
  return dialog;
}

const storedVault = (page) => page.evaluate(() => window.larkspireMock.kv("vault"));

async function waitForStored(page, expected) {
  await page.waitForFunction((text) => window.larkspireMock.kv("vault") === text, expected);
}

describe("the vault", () => {
  it("adds secrets, sorts them by name, and writes every keystroke of an edit", async () => {
    const { page, context, problems } = await openPage();
    const dialog = await openVault(page);
    await dialog.getByText("The vault is empty.").waitFor();
    const add = dialog.getByRole("button", { name: "Add a secret" });
    assert.equal(await add.isDisabled(), true);

    await dialog.getByTestId("vault-new-name").fill("  zeta ");
    await dialog.getByTestId("vault-new-value").fill("z-value");
    await add.click();
    await dialog.getByTestId("vault-new-name").fill("alpha");
    await dialog.getByTestId("vault-new-value").fill("a-value");
    await dialog.getByTestId("vault-new-value").press("Enter");
    await waitForStored(page, '{"zeta":"z-value","alpha":"a-value"}');
    assert.equal(await dialog.getByTestId("vault-new-name").inputValue(), "");
    assert.deepEqual(await dialog.locator(".vault-name").allTextContents(), ["alpha", "zeta"]);
    assert.equal(await dialog.locator(".vault-name").first().getAttribute("title"), "{{vault:alpha}}");

    await dialog.getByTestId("vault-new-name").fill("zeta");
    await dialog.getByText("A secret with this name is in the vault already.").waitFor();
    assert.equal(await add.isDisabled(), true);

    const value = dialog.getByLabel("Value of alpha");
    assert.equal(await value.getAttribute("type"), "password");
    await dialog.getByTestId("vault-secret").first().getByRole("button", { name: "Show" }).click();
    assert.equal(await value.getAttribute("type"), "text");
    await value.press("End");
    await value.pressSequentially("-2");
    // The order of the stored object stays the order of adding.
    await waitForStored(page, '{"zeta":"z-value","alpha":"a-value-2"}');

    await dialog.getByTestId("vault-secret").nth(1).getByRole("button", { name: "Delete" }).click();
    await waitForStored(page, '{"alpha":"a-value-2"}');
    assert.deepEqual(await dialog.locator(".vault-name").allTextContents(), ["alpha"]);
    assert.deepEqual(problems, []);
    await context.close();
  });

  it("reads the stored vault at start, without entries that are not texts, and copies a reference", async () => {
    const { page, context, problems } = await openPage({
      init: (seed) => (window.larkspirePreviewSeed = { kv: { vault: seed } }),
      initArg: '{"token":"t0k3n","port":8080}',
    });
    await context.grantPermissions(["clipboard-read", "clipboard-write"]);
    const dialog = await openVault(page);
    assert.deepEqual(await dialog.locator(".vault-name").allTextContents(), ["token"]);
    await dialog.getByRole("button", { name: "Copy {{vault:token}}" }).click();
    await page.getByText("Copied {{vault:token}}").waitFor();
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), "{{vault:token}}");
    assert.equal(await storedVault(page), '{"token":"t0k3n","port":8080}');
    assert.deepEqual(problems, []);
    await context.close();
  });
});
