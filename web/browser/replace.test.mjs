// Find and replace on the browser preview: a collection's scope, an unticked hit kept, one write, undo.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { openPage, useBrowser } from "./harness.mjs";

useBrowser();

const row = (page, name) => page.locator(`[data-testid=tree-row]:has([data-testid=tree-name]:text-is("${name}"))`);
const summary = (dialog, text) => dialog.getByTestId("replace-summary").filter({ hasText: text }).waitFor();

describe("find and replace", () => {
  it("replaces the ticked matches of a collection in one write and undoes them", async () => {
    const { page, context, problems } = await openPage();
    await row(page, "Acme Store API").click({ button: "right" });
    await page.getByRole("menuitem", { name: "Find and replace…" }).click();
    const dialog = page.getByTestId("replace-dialog");
    await dialog.getByText("Type the text to find in URLs", { exact: false }).waitFor();
    await dialog.getByTestId("replace-find").fill("users/(\\d+)");
    await dialog.getByText("Nothing found.").waitFor();
    await dialog.getByTestId("replace-regex").check();
    await dialog.getByTestId("replace-with").fill("people/$1-$2");
    await summary(dialog, "5 matches in 5 places");
    assert.equal(await dialog.getByTestId("replace-hit").first().locator("ins").textContent(), "people/42-$2");

    await dialog.getByTestId("replace-hit").first().getByRole("checkbox").uncheck();
    await dialog.getByTestId("replace-run").filter({ hasText: "Replace 4" }).click();
    await dialog.getByTestId("replace-result").filter({ hasText: "Replaced 4 matches in 4 places" }).waitFor();
    await summary(dialog, "1 match in 1 place");
    const calls = await page.evaluate(() => window.larkspireMock.calls.filter((call) => call === "save_changes"));
    assert.equal(calls.length, 1);

    await dialog.getByTestId("replace-undo").click();
    await dialog.getByTestId("replace-result").filter({ hasText: "The replacement is undone." }).waitFor();
    await summary(dialog, "5 matches in 5 places");
    assert.equal(await dialog.getByTestId("replace-undo").count(), 0);
    assert.deepEqual(problems, []);
    await context.close();
  });

  it("reports an invalid expression and never finds a secret value", async () => {
    const { page, context, problems } = await openPage();
    await page.getByTestId("section-environments").click();
    await page.getByTestId("environment-row").filter({ hasText: "Development" }).click({ button: "right" });
    await page.getByRole("menuitem", { name: "Find and replace…" }).click();
    const dialog = page.getByTestId("replace-dialog");
    await dialog.getByTestId("replace-find").fill("lockpick");
    await dialog.getByText("Nothing found.").waitFor();
    await dialog.getByTestId("replace-find").fill("password");
    await summary(dialog, "1 match in 1 place");
    await dialog.getByTestId("replace-regex").check();
    await dialog.getByTestId("replace-find").fill("(");
    await dialog.getByText("Not a valid regular expression:", { exact: false }).waitFor();
    assert.equal(await dialog.getByTestId("replace-run").isDisabled(), true);
    assert.deepEqual(problems, []);
    await context.close();
  });
});
