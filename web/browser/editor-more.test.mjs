// The request editor's head and URL bar on the browser preview: the request
// preview with secrets masked, vault references in the fields, Define variables
// from the chip and the hover card, the More menu and the WebSocket switch.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { openPage, openRequest, treeRow, useBrowser } from "./harness.mjs";

useBrowser();

async function addSecret(page, name, value) {
  await page.evaluate(() => window.larkspireMock.menu("vault"));
  const dialog = page.getByTestId("vault-dialog");
  await dialog.getByTestId("vault-new-name").fill(name);
  await dialog.getByTestId("vault-new-value").fill(value);
  await dialog.getByTestId("vault-new-value").press("Enter");
  await dialog.getByRole("button", { name: "Close" }).click();
}

async function more(page, entry) {
  await page.getByTestId("request-more").click();
  await page.getByRole("menuitem", { name: entry, exact: true }).click();
}

const urlText = (page) => page.getByTestId("request-url").textContent();

describe("the request head and URL bar", () => {
  it("previews what goes out, vault secrets resolved and masked until shown", async () => {
    const { page, context, problems } = await openPage();
    await addSecret(page, "trace", "tr4ce-s3cret");
    await openRequest(page, "Users", "Get user");
    await page.getByTestId("request-url").fill("{{baseUrl}}/users/7?trace={{vault:trace}}");
    const vaultMark = page.locator("[data-testid=url-bar] .cm-var").last();
    assert.equal(await vaultMark.getAttribute("class"), "cm-var cm-var-ok");
    await vaultMark.hover();
    const card = page.getByTestId("var-card");
    await card.waitFor();
    assert.match(await card.textContent(), /vault:traceVault•{12}$/);

    await more(page, "Request preview");
    const preview = page.getByTestId("request-preview");
    assert.equal(await preview.getByTestId("preview-method").textContent(), "GET");
    const url = await preview.getByTestId("preview-url").textContent();
    assert.match(url, /^https?:\/\/[^{}]+\/users\/7\?trace=•{12}$/);
    const headers = () => preview.getByTestId("preview-header").evaluateAll((rows) => rows.map((entry) => [...entry.children].map((cell) => cell.textContent)));
    const masked = await headers();
    assert.deepEqual(masked.find(([key]) => key === "Authorization"), ["Authorization", `Bearer ${"•".repeat(24)}`, "Auth from collection “Acme Store API”"]);
    assert.deepEqual(masked.find(([key]) => key === "Accept"), ["Accept", "*/*", "Default"]);
    assert.ok(masked.some(([key, , note]) => key === "User-Agent" && note === "Larkspire"));
    assert.equal(await preview.getByTestId("preview-body").textContent(), "No body is sent.");
    assert.ok(!(await preview.textContent()).includes("tr4ce-s3cret"));

    await preview.getByTestId("preview-secrets").click();
    assert.match(await preview.getByTestId("preview-url").textContent(), /\?trace=tr4ce-s3cret$/);
    assert.match((await headers()).find(([key]) => key === "Authorization")[1], /^Bearer eyJ/);
    assert.deepEqual(problems, []);
    await context.close();
  });

  it("completes vault names after {{", async () => {
    const { page, context } = await openPage();
    await addSecret(page, "apiKey", "k-123456");
    await openRequest(page, "Users", "Get user");
    const field = page.getByTestId("request-url");
    await field.click();
    await page.keyboard.press("End");
    await page.keyboard.type("?k={{vault:a");
    const option = page.locator(".cm-tooltip-autocomplete li", { hasText: "vault:apiKey" });
    await option.waitFor();
    assert.match(await option.textContent(), /vault/);
    // A click: Enter right after the list opens is still the field's own Enter.
    await option.click();
    await page.waitForFunction(() => document.querySelector("[data-testid=request-url]").textContent.endsWith("?k={{vault:apiKey}}"));
    await context.close();
  });

  it("defines the undefined names from the chip, into the collection", async () => {
    const { page, context, problems } = await openPage();
    await openRequest(page, "Users", "Get user");
    await page.getByTestId("request-url").fill("{{baseUrl}}/{{tenant}}/{{region}}");
    const chip = page.getByTestId("undefined-chip");
    assert.equal(await chip.textContent(), "2 undefined");
    await chip.click();
    const dialog = page.getByTestId("define-vars");
    assert.match(await dialog.textContent(), /These 2 variables are used in this request but not defined/);
    assert.equal(await dialog.getByTestId("define-target").textContent(), "New environment ▾");
    await dialog.getByTestId("define-target").click();
    assert.deepEqual(await page.getByRole("menuitem").allTextContents(), ["Development", "Production", "New environment…", "Collection “Acme Store API”", "Globals"]);
    await page.getByRole("menuitem", { name: "Collection “Acme Store API”" }).click();
    await dialog.getByTestId("define-value").first().fill("acme");
    await dialog.getByTestId("define-value").nth(1).fill("eu");
    await dialog.getByTestId("define-save").click();
    await page.getByTestId("toast").filter({ hasText: "Added 2 variables to the collection “Acme Store API”" }).waitFor();
    await chip.waitFor({ state: "detached" });
    assert.deepEqual(await page.locator("[data-testid=url-bar] .cm-var").evaluateAll((marks) => marks.map((mark) => mark.className)), Array(3).fill("cm-var cm-var-ok"));
    assert.deepEqual(problems, []);
    await context.close();
  });

  it("defines one name from its hover card, into a new environment that becomes active", async () => {
    const { page, context } = await openPage();
    await openRequest(page, "Users", "Get user");
    await page.getByTestId("request-url").fill("{{baseUrl}}/{{apiToken}}");
    await page.locator("[data-testid=url-bar] .cm-var-missing").hover();
    await page.getByTestId("var-card-define").click();
    const dialog = page.getByTestId("define-vars");
    assert.match(await dialog.textContent(), /This variable is used here but not defined/);
    assert.equal(await dialog.getByTestId("define-secret").getAttribute("title"), "Secret: hidden on screen");
    assert.equal(await dialog.getByTestId("define-value").getAttribute("type"), "password");
    await dialog.getByTestId("define-target").click();
    await page.getByRole("menuitem", { name: "New environment…" }).click();
    assert.equal(await dialog.getByTestId("define-new-name").inputValue(), "Acme Store API");
    await dialog.getByTestId("define-new-name").fill(" ");
    assert.equal(await dialog.getByTestId("define-save").isDisabled(), true);
    await dialog.getByTestId("define-new-name").fill("Mine");
    await dialog.getByTestId("define-value").fill("t0ken");
    await dialog.getByTestId("define-value").press("Enter");
    await page.getByTestId("toast").filter({ hasText: "Added 1 variable to the new environment “Mine” (now active)" }).waitFor();
    await page.locator("[data-testid=url-bar] .cm-var-missing").waitFor({ state: "detached" });
    await context.close();
  });

  it("copies the URL, saves a copy beside the request and shows it in the sidebar", async () => {
    const { page, context, problems } = await openPage();
    await context.grantPermissions(["clipboard-read", "clipboard-write"]);
    await openRequest(page, "Users", "Get user");
    const typed = await urlText(page);
    await more(page, "Copy URL");
    await page.getByTestId("toast").filter({ hasText: "URL copied" }).waitFor();
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), typed);

    await page.getByTestId("request-url").fill("https://copy.test/only-in-the-copy");
    await more(page, "Save as a copy");
    await page.getByTestId("tab-name").filter({ hasText: /^Get user Copy$/ }).waitFor();
    assert.equal(await urlText(page), "https://copy.test/only-in-the-copy");
    await treeRow(page, "Get user Copy").waitFor();

    await page.getByTestId("section-environments").click();
    await treeRow(page, "Get user Copy").waitFor({ state: "detached" });
    await more(page, "Show in sidebar");
    await page.waitForFunction(() => [...document.querySelectorAll("[data-testid=tree-row][aria-selected=true]")].some((entry) => entry.textContent.includes("Get user Copy")));
    assert.deepEqual(problems, []);
    await context.close();
  });

  it("switches a request to WebSocket and back, scheme and panels with it", async () => {
    const { page, context } = await openPage();
    await openRequest(page, "Users", "Get user");
    await page.getByTestId("request-url").fill("https://echo.test/socket");
    await page.getByTestId("request-method").click();
    await page.getByRole("menuitem", { name: "WebSocket" }).click();
    await page.waitForFunction(() => document.querySelector("[data-testid=request-url]").textContent === "wss://echo.test/socket");
    const panels = await page.locator("[role=tablist][aria-label='Request panels'] [role=tab]").evaluateAll((tabs) => tabs.map((tab) => tab.dataset.testid));
    assert.deepEqual(panels, ["panel-message", "panel-params", "panel-auth", "panel-headers", "panel-settings", "panel-docs"]);
    assert.equal(await page.getByTestId("panel-message").getAttribute("aria-selected"), "true");
    await page.getByTestId("request-more").click();
    assert.equal(await page.getByRole("menuitem", { name: "Copy as cURL" }).count(), 0);
    await page.locator(".menu-backdrop").click();

    await page.getByTestId("request-method").click();
    // The WebSocket bar's own menu, or the method menu where there is none.
    await page.getByRole("menuitem", { name: /^(GET|Make it an HTTP request)$/ }).click();
    await page.waitForFunction(() => document.querySelector("[data-testid=request-url]").textContent === "https://echo.test/socket");
    assert.equal(await page.getByTestId("request-method").textContent(), "GET");
    assert.equal(await page.getByTestId("panel-body").count(), 1);
    await context.close();
  });

  it("sets auth on a folder tab, which the requests under it then inherit", async () => {
    const { page, context, problems } = await openPage();
    await treeRow(page, "Acme Store API").click();
    await treeRow(page, "Users").dblclick();
    await page.getByTestId("folder-tab").waitFor();
    const auth = page.getByTestId("folder-auth");
    assert.match(await auth.getByTestId("auth-inherited").textContent(), /Uses Bearer token from collection “Acme Store API”\./);
    await auth.getByTestId("auth-type").selectOption("apikey");
    await auth.getByTestId("auth-key").fill("X-Folder-Key");
    await auth.getByTestId("auth-value").fill("{{vault:folderKey}}");
    await page.getByTestId("place-save").click();
    await page.waitForFunction(() => document.querySelector("[data-testid=place-save]").disabled);

    if ((await treeRow(page, "Users").getAttribute("aria-expanded")) !== "true") await treeRow(page, "Users").click();
    await treeRow(page, "Get user").dblclick();
    await page.getByTestId("request-view").waitFor();
    assert.equal(await page.getByTestId("panel-auth").getByTestId("panel-badge").textContent(), "inherited");
    await page.getByTestId("panel-auth").click();
    assert.match(await page.getByTestId("auth-inherited").textContent(), /Uses API key from folder “Users”\./);
    await more(page, "Request preview");
    const key = page.getByTestId("preview-header").filter({ hasText: "X-Folder-Key" });
    assert.deepEqual(await key.locator("td").allTextContents(), ["X-Folder-Key", "{{vault:folderKey}}", "Auth from folder “Users”"]);
    assert.deepEqual(problems, []);
    await context.close();
  });
});
