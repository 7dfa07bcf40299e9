// A cURL command pasted into the URL field of a request on the browser preview.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { openPage, useBrowser } from "./harness.mjs";

useBrowser();

const row = (page, name) => page.locator(`[data-testid=tree-row]:has([data-testid=tree-name]:text-is("${name}"))`);

async function openGetUser(page) {
  await row(page, "Acme Store API").click();
  await row(page, "Users").click();
  await row(page, "Get user").dblclick();
  return page.getByTestId("request-url");
}

async function paste(page, context, text) {
  await context.grantPermissions(["clipboard-read", "clipboard-write"]);
  await page.evaluate((value) => navigator.clipboard.writeText(value), text);
  await page.keyboard.press("Control+V");
}

describe("cURL paste", () => {
  it("turns a pasted command into the request's method, URL, headers and body", async () => {
    const { page, context, problems } = await openPage();
    const url = await openGetUser(page);
    await url.fill("");
    await paste(page, context, `curl 'https://api.example.test/items?page=2' \\\n  -H 'X-Trace: abc' \\\n  --data-raw '{"name":"lark"}'`);
    await page.getByTestId("request-method").filter({ hasText: "POST" }).waitFor();
    assert.equal(await url.textContent(), "https://api.example.test/items?page=2");
    await page.getByTestId("panel-headers").click();
    const headers = page.getByTestId("panel-body-headers");
    assert.equal(await headers.locator(".kv-key").first().textContent(), "X-Trace");
    assert.equal(await headers.locator(".kv-value").first().textContent(), "abc");
    await page.getByTestId("panel-body").click();
    await page.getByTestId("panel-body-body").getByText('{"name":"lark"}').waitFor();
    assert.deepEqual(problems, []);
    await context.close();
  });

  it("pastes a text whose first word only starts with curl as it is", async () => {
    const { page, context } = await openPage();
    const url = await openGetUser(page);
    await url.fill("");
    await paste(page, context, "curly https://x.test");
    await page.waitForFunction(() => document.querySelector("[data-testid=request-url]").textContent === "curly https://x.test");
    assert.equal(await page.getByTestId("request-method").textContent(), "GET");
    await context.close();
  });
});
