// The documentation tab on the browser preview: the page with its contents, the
// Open buttons and anchors, and its export as an HTML page and a Markdown file.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { openPage, useBrowser } from "./harness.mjs";

useBrowser();

const row = (page, name) => page.locator(`[data-testid=tree-row]:has([data-testid=tree-name]:text-is("${name}"))`);

async function menu(page, name, label) {
  await row(page, name).hover();
  await row(page, name).getByTestId("tree-more").click();
  await page.getByRole("menuitem", { name: label }).click();
}

async function exportAs(page, label) {
  await page.evaluate(() => delete window.__lkSaved);
  await page.getByTestId("docs-export").click();
  await page.getByRole("menuitem", { name: label }).click();
  await page.getByTestId("toast").getByText("Documentation saved").first().waitFor();
  return page.evaluate(() => window.__lkSaved);
}

describe("the documentation tab", () => {
  it("shows the collection as a page and opens a request from it", async () => {
    const { page, context, problems } = await openPage();
    await row(page, "Acme Store API").dblclick();
    await page.getByTestId("place-docs").click();
    const docs = page.getByTestId("docs-page");
    await docs.locator("#doc-top h1").waitFor();
    assert.equal(await page.getByTestId("docs-kicker").textContent(), "Documentation · 16 requests");
    assert.equal(await docs.locator("#doc-top").getByText("16 requests · Auth: Bearer token").count(), 1);
    const refunds = docs.locator(".doc-folder h4", { hasText: "Refunds" });
    assert.equal(await refunds.count(), 1);
    const listRefunds = docs.locator(".doc-request", { hasText: "List refunds" });
    assert.match(await listRefunds.locator(".doc-auth").textContent(), /^Auth: API key · inherited from folder “Refunds”$/);
    // A GET with a body it does not send shows none; a POST shows its body.
    assert.equal(await docs.locator(".doc-request", { hasText: "Create user" }).locator(".doc-label", { hasText: "Body" }).count(), 1);

    // The contents link scrolls the page to put the section 12 pixels below its top.
    await docs.locator(".doc-nav a", { hasText: "Orders" }).first().click();
    await page.waitForFunction(() => {
      const box = document.querySelector("[data-testid=docs-page]");
      const target = [...box.querySelectorAll(".doc-folder")].find((section) => section.querySelector("h2")?.textContent === "Orders");
      return box.scrollTop > 0 && Math.abs(target.getBoundingClientRect().top - box.getBoundingClientRect().top - 12) < 2;
    });
    // The example requests are in the chosen language, the secrets of the auth left out.
    const example = listRefunds.locator(".doc-code-block");
    assert.match(await example.locator(".doc-label").textContent(), /^Example request cURL/);
    assert.match(await example.locator("code").textContent(), /^curl --location --globoff '\{\{baseUrl\}\}\/refunds'/);
    assert.match(await docs.locator(".doc-request", { hasText: "Get user copy" }).locator(".doc-code-block code").textContent(), /Authorization: Bearer \{\{accessToken\}\}/);
    await page.getByTestId("docs-language").click();
    await page.getByRole("menuitem", { name: "Python · requests" }).click();
    await page.locator("[data-testid=docs-language]:text-is('Python · requests')").waitFor();
    await listRefunds.locator(".doc-label", { hasText: "Example request Python · requests" }).waitFor();
    await listRefunds.locator(".doc-open").click();
    await page.locator("[data-testid=tab][data-preview=false][aria-selected=true]", { hasText: "List refunds" }).waitFor();
    assert.deepEqual(problems, []);
    await context.close();
  });

  it("exports the page as a stand-alone HTML file and as Markdown", async () => {
    const { page, context } = await openPage();
    await menu(page, "Acme Store API", "Documentation");
    await page.getByTestId("docs-page").locator("#doc-top").waitFor();
    const html = await exportAs(page, "HTML page…");
    assert.match(html.path, /Acme Store API\.html$/);
    assert.match(html.text, /^<!doctype html>\n<html lang="en">/);
    assert.match(html.text, /<meta name="generator" content="Larkspire">/);
    assert.match(html.text, /<title>Acme Store API<\/title>/);
    assert.match(html.text, /<div class="doc-page"><nav class="doc-nav">/);
    assert.doesNotMatch(html.text, /data-open=/);

    const markdown = await exportAs(page, "Markdown file…");
    assert.match(markdown.path, /Acme Store API\.md$/);
    assert.ok(markdown.text.startsWith("# Acme Store API\n\n16 requests · Auth: Bearer token\n\nThe public API of the Acme online store.\n\n## Auth\n\n### POST Sign in\n\n`{{baseUrl}}/auth/login`"));
    assert.ok(markdown.text.endsWith("\n"));
    await context.close();
  });
});
