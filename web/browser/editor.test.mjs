// The request editor on the browser preview: panels and badges, the key-value
// table, the auth forms, body modes with Beautify, and the Markdown description.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { openPage, openRequest, useBrowser } from "./harness.mjs";

useBrowser();

const panel = (page, name) => page.getByTestId(`panel-${name}`);
const badge = async (page, name) => (await panel(page, name).getByTestId("panel-badge").count()) > 0 ? panel(page, name).getByTestId("panel-badge").textContent() : null;

describe("the request editor", () => {
  it("keeps the URL and the parameter table in step, with counts on the panels", async () => {
    const { page, context, problems } = await openPage();
    await openRequest(page, "Users", "Get user");
    const url = page.getByTestId("request-url");
    await url.fill("{{baseUrl}}/users/:id?a=1&b=2");
    assert.equal(await badge(page, "params"), "2");
    const params = page.getByTestId("params-table");
    assert.equal(await params.getByTestId("kv-row").count(), 3);
    await params.getByTestId("kv-enabled").nth(1).uncheck();
    await page.waitForFunction(() => document.querySelector("[data-testid=request-url]").textContent === "{{baseUrl}}/users/:id?a=1");
    assert.equal(await badge(page, "params"), "1");
    assert.equal(await page.getByTestId("path-table").getByTestId("kv-key").first().textContent(), "id");
    assert.equal(await badge(page, "auth"), "inherited");
    assert.equal(await panel(page, "body").getByTestId("panel-dot").count(), 0);
    assert.deepEqual(problems, []);
    await context.close();
  });

  it("marks references by what they resolve to and counts the undefined ones", async () => {
    const { page, context } = await openPage();
    await openRequest(page, "Users", "Get user");
    await page.getByTestId("request-url").fill("{{baseUrl}}/{{$guid}}/{{nope}}");
    const marks = await page.locator("[data-testid=url-bar] .cm-var").evaluateAll((elements) => elements.map((element) => [element.textContent, element.className]));
    assert.deepEqual(marks, [
      ["{{baseUrl}}", "cm-var cm-var-ok"],
      ["{{$guid}}", "cm-var cm-var-dynamic"],
      ["{{nope}}", "cm-var cm-var-missing"],
    ]);
    assert.equal(await page.getByTestId("undefined-chip").textContent(), "1 undefined");
    await page.locator("[data-testid=url-bar] .cm-var-ok").hover();
    const card = page.getByTestId("var-card");
    await card.waitFor();
    assert.match(await card.textContent(), /Collection · Acme Store API/);
    await context.close();
  });

  it("edits headers in bulk, searches them and marks a name used twice", async () => {
    const { page, context } = await openPage();
    await openRequest(page, "Users", "Get user");
    await panel(page, "headers").click();
    const table = page.getByTestId("headers-table");
    await table.getByTestId("kv-bulk-toggle").click();
    await table.getByTestId("kv-bulk").fill("X-One:1\n//X-Off:0\nX-One:2\nAccept:text/plain");
    await table.getByTestId("kv-bulk-toggle").click();
    assert.equal(await table.getByTestId("kv-row").count(), 5);
    assert.equal(await table.locator("[data-testid=kv-row][data-overridden=true]").count(), 1);
    assert.equal(await table.locator("[data-testid=kv-row][data-overridden=true] [data-testid=kv-value]").textContent(), "1");
    assert.equal(await badge(page, "headers"), "3");
    assert.equal(await table.getByTestId("kv-enabled").nth(1).isChecked(), false);

    await table.getByTestId("kv-search-toggle").click();
    await table.getByTestId("kv-search").fill("plain");
    assert.equal(await table.getByTestId("kv-search-count").textContent(), "1 of 4");
    assert.equal(await table.getByTestId("kv-key").first().textContent(), "Accept");
    await table.getByTestId("kv-search").press("Escape");
    assert.equal(await table.getByTestId("kv-row").count(), 5);

    await table.getByTestId("kv-bulk-toggle").click();
    assert.equal(await table.getByTestId("kv-bulk").inputValue(), "X-One:1\n//X-Off:0\nX-One:2\nAccept:text/plain");
    await table.getByTestId("kv-bulk").fill("X-One:1\nX-Off:0");
    await table.getByTestId("kv-bulk-toggle").click();
    assert.equal(await table.getByTestId("kv-enabled").nth(1).isChecked(), true);
    await page.getByTestId("auto-headers-toggle").click();
    assert.match(await page.getByTestId("auto-headers").textContent(), /Authorization.*Bearer eyJqQ2vLt8ZpWn4RsKdY\.solo.*Auth from collection “Acme Store API”/);
    await context.close();
  });

  it("mounts an editor only on the cell being edited", async () => {
    const { page, context } = await openPage();
    await openRequest(page, "Users", "Get user");
    await panel(page, "headers").click();
    const table = page.getByTestId("headers-table");
    await table.getByTestId("kv-bulk-toggle").click();
    await table.getByTestId("kv-bulk").fill(Array.from({ length: 50 }, (_, index) => `X-H${index}:{{baseUrl}}/${index}`).join("\n"));
    await table.getByTestId("kv-bulk-toggle").click();
    assert.equal(await table.locator(".cm-editor").count(), 0);
    assert.equal(await table.locator(".light-text .cm-var-ok").count(), 50);
    await table.getByTestId("kv-value").nth(3).click();
    assert.equal(await table.locator(".cm-editor").count(), 1);
    await page.keyboard.type("x");
    assert.equal(await table.getByTestId("kv-value-input").textContent(), "{{baseUrl}}/3x");
    await context.close();
  });

  it("shows each auth form and where an inherited auth comes from", async () => {
    const { page, context } = await openPage();
    await openRequest(page, "Users", "Get user");
    await panel(page, "auth").click();
    assert.match(await page.getByTestId("auth-inherited").textContent(), /Uses Bearer token from collection “Acme Store API”\./);
    const type = page.getByTestId("auth-type");
    await type.selectOption("basic");
    await page.getByTestId("auth-username").fill("ada");
    await page.getByTestId("auth-password").fill("pw");
    assert.equal(await badge(page, "auth"), "Basic auth");
    await type.selectOption("apikey");
    await page.getByTestId("auth-key").fill("X-Key");
    await page.getByTestId("auth-value").fill("{{refundKey}}");
    await page.getByTestId("auth-in").selectOption("query");
    await type.selectOption("basic");
    assert.equal(await page.getByTestId("auth-username").textContent(), "ada");
    await type.selectOption("none");
    await page.getByText("The request is sent without an Authorization header.").waitFor();
    assert.equal(await badge(page, "auth"), null);
    await context.close();
  });

  it("allows a body on GET when one is chosen, and Beautify keeps references", async () => {
    const { page, context } = await openPage();
    await openRequest(page, "Users", "Get user");
    await panel(page, "body").click();
    await page.getByTestId("body-mode-raw").check();
    assert.equal(await page.getByTestId("body-dropped").count(), 0);
    await page.getByTestId("body-raw").fill('{"id":{{id}},"name":"{{name}}","tags":[1,2]}');
    await page.getByTestId("body-beautify").click();
    await page.waitForFunction(() => document.querySelector("[data-testid=body-raw]").innerText.includes('  "id": {{id}},'));
    const lines = await page.getByTestId("body-raw").locator(".cm-line").allTextContents();
    assert.deepEqual(lines, ["{", '  "id": {{id}},', '  "name": "{{name}}",', '  "tags": [', "    1,", "    2", "  ]", "}"]);
    await page.getByTestId("body-raw").fill("{oops");
    await page.getByTestId("body-beautify").click();
    await page.getByText("The body is not valid JSON").waitFor();
    assert.equal(await panel(page, "body").getByTestId("panel-dot").count(), 1);

    await panel(page, "settings").click();
    await page.getByTestId("setting-disableBodyPruning").selectOption("off");
    await panel(page, "body").click();
    await page.getByTestId("body-dropped").waitFor();
    await page.getByTestId("body-mode-graphql").check();
    await page.getByTestId("graphql-query").waitFor();
    await page.getByTestId("body-mode-file").check();
    await page.getByText("The file is sent as is. Set a Content-Type header if the server needs one.").waitFor();
    await context.close();
  });

  it("shows the description as Markdown without raw HTML", async () => {
    const { page, context } = await openPage();
    await openRequest(page, "Users", "Get user");
    await panel(page, "docs").click();
    assert.equal(await page.getByTestId("description-preview-toggle").isDisabled(), true);
    await page.getByTestId("request-description").fill("**Bold** and <b>raw</b>\nsee https://example.test");
    await page.getByTestId("description-preview-toggle").click();
    const preview = page.getByTestId("description-preview");
    assert.equal(await preview.locator("strong").textContent(), "Bold");
    assert.equal(await preview.locator("b").count(), 0);
    assert.match(await preview.textContent(), /<b>raw<\/b>/);
    assert.equal(await preview.locator("a").getAttribute("href"), "https://example.test");
    assert.equal(await panel(page, "docs").getByTestId("panel-dot").count(), 1);
    await preview.dblclick();
    await page.getByTestId("request-description").waitFor();
    await context.close();
  });
});
