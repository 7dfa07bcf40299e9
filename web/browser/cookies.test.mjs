// The cookies manager on the browser preview's jar.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { openPage, useBrowser } from "./harness.mjs";

useBrowser();

async function openCookies(page) {
  await page.evaluate(() => window.larkspireMock.menu("cookies"));
  const dialog = page.getByTestId("cookies-dialog");
  await dialog.waitFor();
  return dialog;
}

const rowNames = (dialog) => dialog.getByTestId("cookie-row").locator(".cookie-name").allTextContents();

describe("the cookies manager", () => {
  it("lists by domain and filter, and keeps the delete button off while filtering", async () => {
    const { page, context, problems } = await openPage();
    const dialog = await openCookies(page);
    await dialog.getByTestId("cookie-count").filter({ hasText: "3 cookies" }).waitFor();
    // ".acme-store.example" is listed under its name without the dot.
    await dialog.getByTestId("cookie-domain-entry").filter({ hasText: /^acme-store\.example1$/ }).click();
    assert.deepEqual(await rowNames(dialog), ["theme"]);
    assert.equal(await dialog.getByTestId("cookies-clear").textContent(), "Delete the cookies of this domain");
    await dialog.getByRole("button", { name: /All domains/ }).click();
    await dialog.getByTestId("cookie-filter").fill("HELLO");
    assert.deepEqual(await rowNames(dialog), ["freeform"]);
    assert.equal(await dialog.getByTestId("cookies-clear").isDisabled(), true);
    await dialog.getByTestId("cookie-filter").fill("nothing like it");
    await dialog.getByTestId("cookie-placeholder").getByText("Nothing found").waitFor();
    assert.deepEqual(problems, []);
    await context.close();
  });

  it("adds, renames and deletes cookies through the core's commands", async () => {
    const { page, context, problems } = await openPage();
    const dialog = await openCookies(page);
    await dialog.getByTestId("cookie-add").click();
    await dialog.getByTestId("cookie-domain").fill("api.local.test");
    await dialog.getByTestId("cookie-save").click();
    // A blank name is refused in the page; nothing reaches the core.
    await page.getByText("A cookie needs a domain and a name").waitFor();
    assert.equal(await page.evaluate(() => window.larkspireMock.calls.includes("cookie_save")), false);
    await dialog.getByTestId("cookie-name").fill("token");
    await dialog.getByTestId("cookie-value").fill("t1");
    await dialog.getByText("And subdomains").click();
    await dialog.getByTestId("cookie-save").click();
    // The saved cookie's domain is chosen; the core stored it with a leading dot.
    await dialog.getByTestId("cookie-row").waitFor();
    assert.deepEqual(await rowNames(dialog), ["token"]);
    assert.match(await dialog.getByTestId("cookie-row").locator("td").nth(2).getAttribute("title"), /^\.api\.local\.test — Also sent to subdomains$/);
    // Renaming replaces the cookie instead of adding a second one.
    await dialog.getByTestId("cookie-row").click();
    await dialog.getByText("Edit cookie").waitFor();
    await dialog.getByTestId("cookie-name").fill("renamed");
    await dialog.getByTestId("cookie-save").click();
    await dialog.getByTestId("cookie-row").filter({ hasText: "renamed" }).waitFor();
    assert.deepEqual(await rowNames(dialog), ["renamed"]);
    await dialog.getByRole("button", { name: /All domains/ }).click();
    await dialog.getByTestId("cookie-count").filter({ hasText: "4 cookies" }).waitFor();
    await dialog.getByTestId("cookies-clear").click();
    await page.getByRole("dialog", { name: "Delete all cookies?" }).getByRole("button", { name: "Delete" }).click();
    await dialog.getByText("No cookies yet").waitFor();
    assert.deepEqual(problems, []);
    await context.close();
  });
});
