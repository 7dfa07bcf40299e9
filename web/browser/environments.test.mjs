// The environments editor on the browser preview: the list's actions, the tab with masked secrets, saving.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { openPage, treeRow, useBrowser } from "./harness.mjs";

useBrowser();

// A key or value cell is light text until clicked; then its editor takes the text.
async function editCell(row, column, text) {
  await row.getByTestId(`variable-${column}`).click();
  await row.getByTestId(`variable-${column}-input`).fill(text);
}

const names = (page) => page.getByTestId("environment-row").getByTestId("environment-name").allTextContents();

async function menuOf(page, name, entry) {
  await page.getByTestId("environment-row").filter({ hasText: name }).getByTestId("environment-more").click();
  await page.getByRole("menuitem", { name: entry, exact: true }).click();
}

describe("environments editor", () => {
  it("defines the variables a collection uses and nothing defines, then finds none missing", async () => {
    const { page, context, problems } = await openPage();
    const checkAcme = async () => {
      await treeRow(page, "Acme Store API").hover();
      await treeRow(page, "Acme Store API").getByTestId("tree-more").click();
      await page.getByRole("menuitem", { name: "Undefined variables…", exact: true }).click();
    };
    // Without an active environment only the refund folder's {{refundKey}} is missing.
    await checkAcme();
    const dialog = page.getByTestId("define-vars");
    await dialog.waitFor();
    assert.match(await dialog.textContent(), /This variable is used in “Acme Store API” but not defined/);
    const rows = await dialog.getByTestId("define-row").allTextContents();
    assert.equal(rows.length, 1);
    assert.match(rows[0], /^\{\{refundKey\}\}in 1 place/);
    await dialog.getByTestId("define-value").fill("rk-1");
    await dialog.getByTestId("define-save").click();
    await page.getByTestId("toast").getByText("Added 1 variable to the new environment “Acme Store API” (now active)").waitFor();

    await checkAcme();
    await page.getByTestId("toast").getByText("All variables used in “Acme Store API” are defined").waitFor();
    assert.equal(await dialog.count(), 0);
    assert.deepEqual(problems, []);
    await context.close();
  });

  it("masks a secret until shown, finds no row by a secret value, and saves an edit", async () => {
    const { page, context, problems } = await openPage();
    await page.getByTestId("section-environments").click();
    await page.getByTestId("environment-row").filter({ hasText: "Development" }).getByTestId("environment-name").click();
    const tab = page.getByTestId("environment-tab");
    await tab.waitFor();
    const rows = tab.getByTestId("variable-row");
    const password = rows.filter({ has: page.getByTestId("variable-key").getByText("password", { exact: true }) });
    assert.equal(await password.getByTestId("variable-value").getAttribute("type"), "password");
    await password.getByTestId("variable-show").click();
    assert.equal(await password.getByTestId("variable-value").textContent(), "stg-lockpick");

    await tab.getByTestId("variables-search").fill("lockpick");
    assert.equal(await rows.count(), 0);
    await tab.getByTestId("variables-search").fill("");
    assert.equal(await rows.count(), 3);

    assert.equal(await tab.getByTestId("environment-save").isDisabled(), true);
    await editCell(rows.first(), "value", "http://localhost:9090");
    await tab.getByTestId("variable-add").click();
    await editCell(rows.last(), "key", "baseUrl");
    await rows.first().getByTestId("variable-unused").waitFor();
    // Values mark their references by the active environment, the globals and the vault.
    await editCell(rows.last(), "value", "{{refundKey}}");
    assert.equal(await rows.last().locator(".cm-var").getAttribute("class"), "cm-var cm-var-missing");
    await page.getByTestId("environment-row").filter({ hasText: "Development" }).getByTestId("environment-switch").click();
    await rows.last().locator(".cm-var-ok").waitFor();
    await tab.getByTestId("environment-save").click();
    await page.waitForFunction(() => window.larkspireMock.calls.includes("save_environment"));
    assert.equal(await tab.getByTestId("environment-save").isDisabled(), true);
    await page.getByTestId("environment-row").filter({ hasText: "Development" }).locator(".environment-count").filter({ hasText: "4" }).waitFor();
    assert.deepEqual(problems, []);
    await context.close();
  });

  it("edits the variables as bulk text without showing a secret, and keeps the secret", async () => {
    const { page, context } = await openPage();
    await page.getByTestId("section-environments").click();
    await page.getByTestId("environment-row").filter({ hasText: "Development" }).getByTestId("environment-name").click();
    const tab = page.getByTestId("environment-tab");
    await tab.getByTestId("variables-bulk").click();
    const text = tab.getByTestId("variables-bulk-text");
    assert.equal(await text.inputValue(), "baseUrl:http://localhost:8080/v2\npassword:••••••\nrefundKey:qz_stg_4");
    await text.fill("baseUrl:http://localhost:8080/v2\npassword:••••••\n//host:example");
    await tab.getByTestId("variables-bulk").click();
    const rows = tab.getByTestId("variable-row");
    assert.equal(await rows.count(), 3);
    assert.equal(await rows.nth(1).getByTestId("variable-value").inputValue(), "stg-lockpick");
    assert.equal(await rows.nth(2).getByTestId("variable-key").textContent(), "host");
    assert.equal(await rows.nth(2).locator("input[type=checkbox]").first().isChecked(), false);
    assert.equal(await tab.getByTestId("environment-save").isDisabled(), false);
    await context.close();
  });

  it("creates, duplicates, activates, renames and deletes environments", async () => {
    const { page, context, problems } = await openPage();
    await page.getByTestId("section-environments").click();
    await page.getByTestId("environment-new").click();
    await page.getByRole("button", { name: "Create" }).click();
    await page.getByTestId("environment-tab").waitFor();
    assert.deepEqual(await names(page), ["Globals", "Development", "Production", "New environment"]);

    await menuOf(page, "Development", "Duplicate");
    await page.getByTestId("environment-row").filter({ hasText: "Development Copy" }).waitFor();
    const copy = page.getByTestId("environment-row").filter({ hasText: "Development Copy" });
    assert.equal(await copy.locator(".environment-count").textContent(), "3");
    assert.equal(await copy.getByTestId("environment-switch").getAttribute("aria-checked"), "false");

    await copy.getByTestId("environment-switch").click();
    assert.equal(await copy.getByTestId("environment-switch").getAttribute("aria-checked"), "true");
    await menuOf(page, "Development Copy", "Rename");
    await page.getByRole("textbox", { name: "Name" }).last().fill("Staging");
    await page.getByRole("button", { name: "Rename" }).click();
    await page.getByTestId("environment-row").filter({ hasText: "Staging" }).waitFor();

    await menuOf(page, "Staging", "Delete");
    await page.getByText("3 variables will be deleted. This cannot be undone.").waitFor();
    await page.getByRole("button", { name: "Delete" }).click();
    await page.getByTestId("environment-row").filter({ hasText: "Staging" }).waitFor({ state: "detached" });
    assert.equal(await page.locator('[data-testid="environment-switch"][aria-checked="true"]').count(), 0);
    assert.deepEqual(problems, []);
    await context.close();
  });
});
