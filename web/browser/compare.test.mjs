// Comparing answers on the browser preview: with an earlier answer from history and
// with a saved example, headers that change on every call left out.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { openPage, useBrowser } from "./harness.mjs";

useBrowser();

const row = (page, name) => page.locator(`[data-testid=tree-row]:has([data-testid=tree-name]:text-is("${name}"))`);

async function send(page, sent) {
  await page.evaluate(() => window.larkspireMock.menu("send"));
  await page.waitForFunction((sent) => window.larkspireMock.calls.filter((call) => call === "send_request answered").length === sent, sent);
  await page.getByTestId("response-done").waitFor();
}

async function openGetUser(page) {
  await row(page, "Acme Store API").click();
  await row(page, "Users").click();
  await row(page, "Get user").dblclick();
  await page.getByTestId("request-url").waitFor();
}

async function saveExample(page, name) {
  await page.getByTestId("save-example").click();
  await page.getByRole("dialog").getByRole("textbox").fill(name);
  await page.getByRole("dialog").getByRole("button", { name: "Save" }).click();
  await page.getByTestId("examples-button").waitFor();
}

describe("comparing answers", () => {
  it("compares with the earlier answer and with a saved example, and stops", async () => {
    const { page, context, problems } = await openPage();
    await openGetUser(page);
    await send(page, 1);
    await send(page, 2);
    await page.getByTestId("compare-button").click();
    await page.getByRole("menuitem", { name: /· 200 ·/ }).click();
    const view = page.getByTestId("compare-view");
    await view.getByTestId("compare-summary").filter({ hasText: "The bodies are the same" }).waitFor();
    // The delta's tooltip gives each phase of both answers.
    assert.equal(await view.getByTestId("compare-delta").getAttribute("title"), ["DNS lookup: 4.2 ms → 4.2 ms", "TCP connect: 12 ms → 12 ms", "TLS handshake: 23 ms → 23 ms", "Waiting (TTFB): 130 ms → 130 ms", "Download: 11 ms → 11 ms"].join("\n"));
    await view.getByTestId("compare-panel-headers").click();
    // The date differs on every call and is left out by default: no header difference.
    const date = view.locator("[data-testid=compare-header-row].ignored", { hasText: "Date" });
    await date.waitFor();
    assert.equal(await view.getByTestId("compare-panel-headers").locator(".badge").count(), 0);
    await date.getByRole("button", { name: "Compare this header" }).click();
    await view.locator("[data-testid=compare-header-row]:not(.ignored)", { hasText: "Date" }).getByRole("button", { name: "Do not compare this header" }).waitFor();
    await view.getByTestId("compare-stop").click();
    await view.waitFor({ state: "detached" });

    await saveExample(page, "Usual");
    await page.getByTestId("compare-button").click();
    await page.getByRole("menuitem", { name: "200 · Usual" }).click();
    await view.getByTestId("compare-source").filter({ hasText: "Example “Usual”" }).waitFor();
    const mode = view.getByTestId("compare-mode").getByRole("radio", { name: "Fields and types" });
    await mode.waitFor();
    assert.equal(await mode.getAttribute("aria-checked"), "true");
    await view.getByTestId("compare-summary").filter({ hasText: "The bodies are the same" }).waitFor();
    // The rule for the place is kept in the key-value store for the collection.
    await view.getByTestId("compare-mode").getByRole("radio", { name: "Differences" }).click();
    await view.getByTestId("compare-ignored").click();
    await page.getByRole("menuitem", { name: "Add a place…" }).click();
    await page.getByRole("dialog").getByRole("textbox").fill("email");
    await page.getByRole("dialog").getByRole("button", { name: "Add" }).click();
    await view.getByTestId("compare-ignored").locator(".badge").filter({ hasText: "1" }).waitFor();
    const kept = await page.evaluate(() => window.larkspireMock.kv("compare.ignore"));
    assert.deepEqual(Object.values(JSON.parse(kept)).map((rules) => rules.body), [["email"]]);
    assert.deepEqual(problems, []);
    await context.close();
  });

  it("counts the differences of each tab and steps through them with Alt and the arrows", async () => {
    const { page, context, problems } = await openPage();
    await openGetUser(page);
    await send(page, 1);
    await saveExample(page, "Usual");
    await page.getByTestId("request-url").fill("{{baseUrl}}/users/42/status/404");
    await send(page, 2);
    await page.getByTestId("compare-button").click();
    await page.getByRole("menuitem", { name: "200 · Usual" }).click();
    const view = page.getByTestId("compare-view");
    const badge = async (panel) => view.getByTestId(`compare-panel-${panel}`).locator(".badge").textContent();
    // Fields and types: page and users went, error came; the status and the length differ; so does the URL.
    await view.getByTestId("compare-changes").waitFor();
    assert.deepEqual([await badge("body"), await badge("headers"), await badge("request")], ["3", "2", "1"]);
    assert.equal(await view.getByTestId("compare-kinds").textContent(), "3 differences · added: 1 · removed: 2");
    const position = view.getByTestId("compare-position");
    assert.equal(await position.textContent(), "3 differences");

    await page.evaluate(() => document.activeElement?.blur());
    await page.keyboard.press("Alt+ArrowDown");
    await position.filter({ hasText: /^1 \/ 3$/ }).waitFor();
    assert.equal(await view.locator(".compare-current").count(), 1);
    assert.equal(await view.getByTestId("compare-change").first().getAttribute("class"), "compare-change change-removed compare-current");
    await page.keyboard.press("Alt+ArrowUp");
    await position.filter({ hasText: /^3 \/ 3$/ }).waitFor();
    await page.keyboard.press("Alt+ArrowDown");
    await position.filter({ hasText: /^1 \/ 3$/ }).waitFor();

    // Not while a dialog is open.
    await view.getByTestId("compare-ignored").click();
    await page.getByRole("menuitem", { name: "Add a place…" }).click();
    await page.getByRole("dialog").getByRole("textbox").waitFor();
    await page.keyboard.press("Alt+ArrowDown");
    await page.getByRole("dialog").getByRole("button", { name: "Cancel" }).click();
    await page.getByRole("dialog").waitFor({ state: "detached" });
    assert.equal(await position.textContent(), "1 / 3");

    // A place left out moves its change under the toggle, which shows it quietly.
    await view.getByRole("button", { name: "Do not compare $.users" }).click();
    await view.getByTestId("compare-summary").filter({ hasText: /^2 differences · in places not compared: 1$/ }).waitFor();
    assert.equal(await badge("body"), "2");
    await view.getByTestId("compare-ignored-toggle").filter({ hasText: "In places not compared: 1" }).click();
    assert.deepEqual(await view.getByTestId("compare-ignored-changes").locator("code").allTextContents(), ["$.users"]);

    await view.getByTestId("compare-panel-headers").click();
    await position.filter({ hasText: /^2 differences$/ }).waitFor();
    await view.getByTestId("compare-next").click();
    await position.filter({ hasText: /^1 \/ 2$/ }).waitFor();
    assert.match(await view.locator(".compare-current").textContent(), /^Status200 OK404 Not Found$/);
    await view.getByTestId("compare-stop").click();

    // The example itself, with the layout button.
    await page.getByTestId("examples-button").click();
    await page.getByRole("menuitem", { name: "200 · Usual" }).click();
    const example = page.getByTestId("example-view");
    await example.waitFor();
    await page.getByTestId("editor-split").and(page.locator(".stack")).waitFor();
    await page.getByTestId("response-layout").click();
    await page.getByTestId("editor-split").and(page.locator(".side")).waitFor();
    assert.deepEqual(problems, []);
    await context.close();
  });

  it("opens a comparison from a history entry's menu", async () => {
    const { page, context, problems } = await openPage();
    await page.evaluate(() => window.larkspireMock.menu("new_request"));
    await page.getByTestId("request-url").fill("https://api.acme-store.example/v2/users");
    await send(page, 1);
    await send(page, 2);
    await page.getByTestId("section-history").click();
    await page.waitForFunction(() => document.querySelectorAll("[data-testid=history-row]").length === 2);
    await page.getByTestId("history-row").nth(1).click({ button: "right" });
    await page.getByRole("menuitem", { name: "Compare with the open response" }).click();
    await page.getByTestId("compare-view").getByTestId("compare-summary").filter({ hasText: "The bodies are the same" }).waitFor();
    assert.deepEqual(problems, []);
    await context.close();
  });

  it("sends the request again in another environment and compares the answers", async () => {
    const { page, context, problems } = await openPage();
    await row(page, "Acme Store API").click();
    await row(page, "Health check").dblclick();
    await page.getByTestId("request-url").waitFor();
    await send(page, 1);
    await page.getByTestId("compare-button").click();
    await page.getByRole("menuitem", { name: "Production" }).click();
    const view = page.getByTestId("compare-view");
    await view.getByTestId("compare-source").filter({ hasText: "Environment “Production”" }).waitFor();
    await view.getByTestId("compare-summary").filter({ hasText: "The bodies are the same" }).waitFor();
    // Sent without history: the core got one more send, the history list none.
    assert.equal(await page.evaluate(() => window.larkspireMock.calls.filter((call) => call === "send_request").length), 2);
    await view.getByTestId("compare-resend").click();
    await page.waitForFunction(() => window.larkspireMock.calls.filter((call) => call === "send_request answered").length === 4);
    await view.getByTestId("compare-summary").waitFor();
    assert.deepEqual(problems, []);
    await context.close();
  });
});
