// The response views on the browser preview: sending with Ctrl+Enter, the panels,
// the body's forms and limits, the HTML preview, streams and every failure's card.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { openPage, useBrowser } from "./harness.mjs";

useBrowser();

async function send(page, url) {
  await page.evaluate(() => window.larkspireMock.menu("new_request"));
  const field = page.getByTestId("request-url");
  await field.fill(url);
  await field.press("Control+Enter");
}

const calls = (page, name) => page.evaluate((name) => window.larkspireMock.calls.filter((call) => call === name).length, name);

describe("the response views", () => {
  it("sends with Ctrl+Enter and shows status, body forms, headers and timeline", async () => {
    const { page, context, problems } = await openPage();
    await send(page, "https://api.acme-store.example/v2/users");
    await page.getByTestId("response-status").filter({ hasText: "200 OK" }).waitFor();
    // Ctrl+Enter in the URL field sends once, not once for the field and once for the shortcut.
    assert.equal(await calls(page, "send_request"), 1);
    const view = page.getByTestId("code-view");
    await view.locator(".tok-key", { hasText: '"users"' }).waitFor();
    // Pretty asks the core for the re-indented body, Raw for the bytes; each once.
    assert.equal(await page.evaluate(() => window.larkspireMock.calls.filter((c) => c === "response_body").length), 1);
    await page.getByTestId("body-view").getByRole("radio", { name: "Raw" }).click();
    await view.getByText(/^\{"page":1,"users":/).waitFor();
    await page.getByTestId("body-view").getByRole("radio", { name: "Pretty" }).click();
    await view.locator(".tok-key", { hasText: '"users"' }).waitFor();
    assert.equal(await calls(page, "response_body"), 2);
    // Folding the users' list leaves its first line and the closing bracket.
    const usersRow = view.locator(".code-row", { hasText: '"users": [' });
    const drawn = await view.locator(".code-row").count();
    await usersRow.getByTestId("fold-toggle").click();
    await view.locator(".code-row", { hasText: '"name": "Ada"' }).waitFor({ state: "detached" });
    assert.ok((await view.locator(".code-row").count()) < drawn);
    await usersRow.getByRole("button", { name: "Unfold" }).click();
    await view.locator(".code-row", { hasText: '"name": "Ada"' }).waitFor();
    await page.getByTestId("response-panel-headers").click();
    await page.getByTestId("headers-panel").getByText("Content-Type", { exact: true }).waitFor();
    assert.equal(await page.getByTestId("response-panel-headers").locator(".badge").textContent(), "4");
    await page.getByTestId("response-panel-timeline").click();
    await page.getByTestId("timings").getByText("Waiting (TTFB)").waitFor();
    assert.match(await page.getByTestId("connection-log").textContent(), /^\* Connected to api\.acme-store\.example\n> GET \/v2\/users HTTP\/1\.1/);
    // The response moves beside the request and back.
    await page.getByRole("button", { name: "Show the response beside the request" }).click();
    await page.locator("[data-testid=editor-split].side").waitFor();
    await page.getByRole("button", { name: "Show the response below the request" }).click();
    await page.locator("[data-testid=editor-split].stack").waitFor();
    assert.deepEqual(problems, []);
    await context.close();
  });

  it("cuts a body past 40 MB with its banner, without colours, and keeps the page answering", async () => {
    const { page, context, problems } = await openPage();
    await send(page, "https://api.acme-store.example/v2/large/46000000");
    await page.getByTestId("body-cut").waitFor({ timeout: 60000 });
    assert.match(await page.getByTestId("body-cut").textContent(), /^Showing the first 40\.0 MB of 4\d\.\d MB\. Save the body to see all of it\.$/);
    await page.getByTestId("body-plain").getByText(/syntax highlighting is off/).waitFor();
    assert.equal(await page.getByTestId("code-view").locator("[class^=tok-]").count(), 0);
    // Only the rows on screen are drawn.
    assert.ok((await page.getByTestId("code-view").locator(".code-row").count()) < 200);
    await page.getByTestId("response-panel-headers").click();
    await page.getByTestId("headers-panel").waitFor();
    assert.deepEqual(problems, []);
    await context.close();
  });

  it("previews HTML in a frame that runs no scripts", async () => {
    const { page, context, problems } = await openPage();
    await send(page, "https://api.acme-store.example/v2/page.html");
    await page.getByTestId("body-view").getByRole("radio", { name: "Preview" }).click();
    const frame = page.getByTestId("html-preview");
    assert.equal(await frame.getAttribute("sandbox"), "");
    await page.frameLocator("[data-testid=html-preview]").getByText("Acme Store").waitFor();
    assert.equal(await page.frameLocator("[data-testid=html-preview]").locator("#note").textContent(), "Static page");
    await page.getByText("Scripts and anything from the network are off in the preview.").waitFor();
    assert.deepEqual(problems, []);
    await context.close();
  });

  it("lists a response's cookies and what the jar did, and opens the manager at its host", async () => {
    const { page, context, problems } = await openPage();
    await send(page, "https://api.acme-store.example/v2/auth/login");
    await page.getByTestId("response-status").waitFor();
    assert.equal(await page.getByTestId("response-panel-cookies").locator(".badge").textContent(), "1");
    await page.getByTestId("response-panel-cookies").click();
    await page.getByText("Cookie jar: 1 saved, 0 removed.").waitFor();
    const cells = await page.getByTestId("response-cookie").locator("td").allTextContents();
    assert.deepEqual(cells, ["session", "pv-7d41", "api.acme-store.example", "/", "Session", "HttpOnly SameSite=Lax"]);
    await page.getByRole("button", { name: "Manage cookies…" }).click();
    await page.getByTestId("cookies-dialog").locator(".cookie-domains button.selected", { hasText: "api.acme-store.example" }).waitFor();
    assert.deepEqual(problems, []);
    await context.close();
  });

  it("streams server-sent events into the view, searches and opens them, and stops them", async () => {
    const { page, context, problems } = await openPage();
    await send(page, "https://api.acme-store.example/v2/events");
    const live = page.getByTestId("response-live");
    await live.getByTestId("event-row").nth(3).waitFor();
    assert.match(await live.getByTestId("event-row").nth(3).textContent(), /^\d\d:\d\d:\d\d\.\d{3}status\{"status":"ok","sequence":4\}/);
    assert.match(await live.getByTestId("events-head").textContent(), /^\d+ events$/);
    await live.getByTestId("events-search").fill("SEQUENCE");
    await live.getByTestId("event-row").first().click();
    assert.equal(await live.getByTestId("event-details").locator("pre").textContent(), '{\n  "status": "ok",\n  "sequence": 4\n}');
    assert.equal(await live.getByTestId("event-details").locator(".muted").textContent(), "id: 4");
    await live.getByTestId("events-search").fill("no such event");
    await live.getByText("No events match the search.").waitFor();
    await page.getByTestId("response-cancel").click();
    await page.getByTestId("response-done").waitFor();
    assert.equal(await page.getByTestId("response-panel-events").getAttribute("aria-selected"), "true");
    assert.match(await page.getByTestId("events-head").textContent(), /^Stopped · \d+ events$/);
    assert.ok((await page.getByTestId("event-row").count()) < 12);
    assert.deepEqual(problems, []);
    await context.close();
  });
});

describe("scripts of a send", () => {
  const row = (page, name) => page.locator(`[data-testid=tree-row]:has([data-testid=tree-name]:text-is("${name}"))`);

  it("runs the collection's pre-request script and the request's tests, and shows them in Tests", async () => {
    const { page, context, problems } = await openPage();
    for (const name of ["Acme Store API", "Users", "List users"]) await row(page, name).click();
    await page.getByTestId("request-url").press("Control+Enter");
    await page.getByTestId("response-panel-tests").locator(".badge", { hasText: "1/1" }).waitFor();
    await page.getByTestId("response-panel-tests").click();
    assert.equal(await page.getByTestId("tests-summary").textContent(), "1 of 1 test passed");
    assert.deepEqual(await page.getByTestId("test-row").locator(".test-name").allTextContents(), ["status is 200"]);
    assert.deepEqual(problems, []);
    await context.close();
  });
});

describe("setting a selection as a variable", () => {
  const row = (page, name) => page.locator(`[data-testid=tree-row]:has([data-testid=tree-name]:text-is("${name}"))`);

  it("proposes a selected JSON member's value and keeps it in the collection", async () => {
    const { page, context, problems } = await openPage();
    for (const name of ["Acme Store API", "Users", "List users"]) await row(page, name).click();
    await page.getByTestId("request-url").press("Control+Enter");
    const member = page.getByTestId("code-view").locator(".code-row", { hasText: '"name": "Ada",' });
    await member.waitFor();
    await member.evaluate((element) => window.getSelection().selectAllChildren(element));
    await page.getByTestId("set-as-variable").click();
    const dialog = page.getByTestId("set-variable");
    assert.equal(await dialog.getByTestId("set-variable-value").textContent(), "Ada");
    assert.equal(await dialog.getByTestId("set-variable-target").locator("option:checked").textContent(), "Collection “Acme Store API”");
    await dialog.getByTestId("set-variable-name").fill("firstUser");
    await dialog.getByTestId("set-variable-name").press("Enter");
    await page.getByText("firstUser is set in collection “Acme Store API”").waitFor();
    // Set again: the dialog shows the value the collection now holds.
    await member.evaluate((element) => window.getSelection().selectAllChildren(element));
    await page.getByTestId("set-as-variable").click();
    await dialog.getByTestId("set-variable-name").fill("firstUser");
    await dialog.getByText("Now: Ada").waitFor();
    assert.deepEqual(problems, []);
    await context.close();
  });
});

describe("the error cards", () => {
  const cards = [
    ["connect", "Could not connect", "The server refused the connection or is not running on this port.", null],
    ["dns", "Could not resolve the host", "Check the URL, your network and VPN. Variables in the host must be defined.", null],
    ["timeout", "The request timed out", "Increase the timeout in Settings, or check that the server answers.", null],
    ["tls", "TLS / certificate error", /^For a company or self-signed certificate/, "Certificate settings"],
    ["expects_tls", "The server expects HTTPS", /^This port answers with TLS/, null],
    ["http2_only", "The server speaks only HTTP/2", /^Without TLS, Larkspire sends HTTP\/1\.1/, null],
    ["not_http", "The server did not answer in HTTP", "Check the address and port: another service may be listening there.", null],
  ];

  it("shows the card of every failure kind, with the start of the answer where it matters", async () => {
    const { page, context, problems } = await openPage();
    for (const [kind, title, hint, action] of cards) {
      await send(page, `https://api.acme-store.example/error/${kind}`);
      const card = page.locator(`[data-testid=response-error][data-kind=${kind}] [data-testid=error-card]`);
      await card.waitFor();
      assert.equal(await card.locator("h3").textContent(), title);
      const texts = await card.locator("p").allTextContents();
      if (typeof hint === "string") assert.equal(texts.at(-1), hint);
      else assert.match(texts.at(-1), hint);
      if (["expects_tls", "http2_only", "not_http"].includes(kind)) assert.match(texts[0], /^Start of the answer: /);
      assert.deepEqual(await card.getByRole("button").allTextContents(), action ? [action] : []);
      // The typed URL makes the tab unsaved: closing it asks first, and the dialog holds back menu choices.
      await page.evaluate(() => window.larkspireMock.menu("close_tab"));
      await page.getByRole("dialog").getByRole("button", { name: "Don’t save" }).click();
      await page.getByRole("dialog").waitFor({ state: "detached" });
    }
    assert.deepEqual(problems, []);
    await context.close();
  });

  it("offers the proxy settings for a timeout when a proxy is set", async () => {
    const settings = JSON.stringify({ proxy: { mode: "custom", url: "http://proxy.test:3128" } });
    const { page, context } = await openPage({ init: (text) => (window.larkspirePreviewSeed = { kv: { settings: text } }), initArg: settings });
    await send(page, "https://api.acme-store.example/error/timeout");
    await page.getByTestId("error-card").getByRole("button", { name: "Proxy settings" }).click();
    await page.getByTestId("settings-page-network").waitFor();
    await context.close();
  });
});
