// A collection's script access on the browser preview: off by default, switched on
// and given cookie domains from the collection's menu, kept after saving.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { openPage, useBrowser } from "./harness.mjs";

useBrowser();

const row = (page, name) => page.locator(`[data-testid=tree-row]:has([data-testid=tree-name]:text-is("${name}"))`);

async function openAccess(page) {
  await row(page, "Acme Store API").click({ button: "right" });
  await page.getByRole("menuitem", { name: "Script access…" }).click();
  await page.getByTestId("script-access").waitFor();
}

describe("script access", () => {
  it("is off by default and keeps the vault switch and the domains once saved", async () => {
    const { page, context, problems } = await openPage();
    await openAccess(page);
    const vault = page.getByTestId("script-access-vault");
    assert.equal(await vault.isChecked(), false);
    assert.equal(await page.getByTestId("script-access-domains").inputValue(), "");
    await page.getByText("Scripts of this collection may use the vault").click();
    await page.getByTestId("script-access-domains").fill("API.example.com, .example.org");
    await page.getByTestId("script-access-save").click();
    await page.getByTestId("script-access").waitFor({ state: "detached" });

    await openAccess(page);
    assert.equal(await vault.isChecked(), true);
    assert.equal(await page.getByTestId("script-access-domains").inputValue(), "api.example.com, example.org");
    assert.deepEqual(problems, []);
    await context.close();
  });
});
