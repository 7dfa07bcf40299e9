// History and saved examples on the browser preview: the list, opening entries,
// saving an answer as an example, showing and deleting it, clearing history.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { openPage, useBrowser } from "./harness.mjs";

useBrowser();

const row = (page, name) => page.locator(`[data-testid=tree-row]:has([data-testid=tree-name]:text-is("${name}"))`);
const tabCount = (page) => page.locator("[data-testid=tab]").count();

async function openSignIn(page) {
  await row(page, "Acme Store API").click();
  await row(page, "Auth").click();
  await row(page, "Sign in").dblclick();
  await page.getByTestId("request-url").waitFor();
}

async function sendAndWait(page, sent) {
  await page.evaluate(() => window.larkspireMock.menu("send"));
  await page.locator("[data-testid=response-status]", { hasText: "201" }).waitFor();
  await page.waitForFunction((sent) => window.larkspireMock.calls.filter((call) => call === "send_request answered").length === sent, sent);
}

describe("history in the sidebar", () => {
  it("lists sends by day, opens an entry once, in a new tab on request, and clears", async () => {
    const { page, context, problems } = await openPage();
    await openSignIn(page);
    await sendAndWait(page, 1);
    await sendAndWait(page, 2);
    await page.getByTestId("section-history").click();
    const rows = page.getByTestId("history-row");
    await page.waitForFunction(() => document.querySelectorAll("[data-testid=history-row]").length === 2);
    await page.getByRole("heading", { name: "Today" }).waitFor();
    assert.match(await rows.first().textContent(), /^POSTSign in201/);
    const tabs = await tabCount(page);
    // The newest entry is the open tab's own answer: it is activated, not opened again.
    await rows.first().click();
    assert.equal(await tabCount(page), tabs);
    await rows.nth(1).click();
    await page.waitForFunction((tabs) => document.querySelectorAll("[data-testid=tab]").length === tabs + 1, tabs);
    await page.getByText("history", { exact: true }).waitFor();
    await rows.nth(1).click({ button: "right" });
    await page.getByRole("menuitem", { name: "Open in a new tab" }).click();
    await page.waitForFunction((tabs) => document.querySelectorAll("[data-testid=tab]").length === tabs + 2, tabs);
    await page.getByTestId("history-filter").fill("delete");
    await rows.first().waitFor({ state: "detached" });
    await page.getByTestId("history-filter").fill("");
    await page.getByTestId("history-clear").click();
    await page.getByRole("button", { name: "Clear", exact: true }).click();
    await page.getByText("Every request you send is saved here, with its response.").waitFor();
    assert.deepEqual(problems, []);
    await context.close();
  });
});

describe("saved examples", () => {
  it("saves an answer without its Set-Cookie header, shows it, and deletes it", async () => {
    const { page, context, problems } = await openPage();
    await openSignIn(page);
    await sendAndWait(page, 1);
    await page.getByTestId("save-example").click();
    const name = page.getByRole("dialog").getByRole("textbox");
    assert.equal(await name.inputValue(), "201 Created");
    await name.fill("Signed in");
    await page.getByRole("dialog").getByRole("button", { name: "Save" }).click();
    await page.getByTestId("toast").filter({ hasText: "Saved as an example: “Signed in”, without Set-Cookie" }).waitFor();
    await page.getByTestId("examples-button").filter({ hasText: "1" }).click();
    await page.getByRole("menuitem", { name: "201 · Signed in" }).click();
    const view = page.getByTestId("example-view");
    await view.getByTestId("example-status").filter({ hasText: "201 Created" }).waitFor();
    await view.getByTestId("example-body").getByText('"page": 1,').waitFor();
    await view.getByRole("tab", { name: /Headers/ }).click();
    assert.doesNotMatch(await view.getByTestId("example-headers").textContent(), /Set-Cookie/i);
    await view.getByTestId("example-delete").click();
    await page.getByRole("button", { name: "Delete", exact: true }).click();
    await view.waitFor({ state: "detached" });
    await page.getByTestId("response-done").waitFor();
    await page.getByTestId("examples-button").waitFor({ state: "detached" });
    assert.deepEqual(problems, []);
    await context.close();
  });

  it("refuses an example for an unsaved request", async () => {
    const { page, context, problems } = await openPage();
    await page.evaluate(() => window.larkspireMock.menu("new_request"));
    await page.getByTestId("request-url").fill("https://api.acme-store.example/v2/users");
    await page.getByTestId("request-url").press("Control+Enter");
    await page.getByTestId("save-example").click();
    await page.getByTestId("toast").filter({ hasText: "Save the request first: an example belongs to a saved request." }).waitFor();
    assert.deepEqual(problems, []);
    await context.close();
  });
});
