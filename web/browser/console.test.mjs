// The console on the browser preview: the panel, its filters, search and badge.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { openPage, useBrowser } from "./harness.mjs";

useBrowser();

async function send(page, url, testScript) {
  await page.evaluate(() => window.larkspireMock.menu("new_request"));
  await page.getByTestId("request-url").fill(url);
  if (testScript) {
    await page.getByTestId("panel-scripts").click();
    await page.getByTestId("script-test").fill(testScript);
  }
  await page.getByTestId("request-send").click();
  await page.getByTestId("response-status").waitFor();
}

const rows = (page) => page.getByTestId("console-list").getByTestId("console-entry");

// The list re-renders after a filter changes: wait until it shows the expected number of rows.
async function waitForRows(page, count) {
  await page.waitForFunction((expected) => document.querySelectorAll("[data-testid=console-list] [data-testid=console-entry]").length === expected, count);
}

describe("the console", () => {
  it("counts the problems sent while it was closed, filters them and finds a status", async () => {
    const { page, context, problems } = await openPage();
    await send(page, "https://api.acme-store.example/v2/users", 'console.log("listed users"); console.warn("slow answer"); console.error("broken field");');
    await send(page, "https://api.acme-store.example/v2/status/404");
    await page.getByTestId("response-status").filter({ hasText: "404" }).waitFor();
    // The console.error line and the 404; not the warning.
    await page.getByTestId("console-badge").filter({ hasText: /^2$/ }).waitFor();

    await page.getByTestId("console-button").click();
    await page.getByTestId("console-badge").waitFor({ state: "detached" });
    await waitForRows(page, 5);
    // An opened request shows what went out and the answer's body from the core.
    await rows(page).filter({ hasText: "/v2/users" }).locator("button.console-line").click();
    await page.getByTestId("console-details").getByText("GET https://api.acme-store.example/v2/users").first().waitFor();
    await page.getByTestId("console-response-body").filter({ hasText: '"users"' }).waitFor();
    // Every phase the core timed, then the total.
    assert.deepEqual(await page.getByTestId("console-details").getByTestId("timings").locator(".timing-row > span:first-child").allTextContents(), ["DNS lookup", "TCP connect", "TLS handshake", "Waiting (TTFB)", "Download", "Total"]);
    assert.equal(await page.getByTestId("console-filter-errors").textContent(), "Errors2");
    await page.getByTestId("console-filter-errors").click();
    await waitForRows(page, 2);
    assert.deepEqual(await rows(page).locator(".console-text, .console-url").allTextContents(), ["broken field", "https://api.acme-store.example/v2/status/404"]);
    await page.getByTestId("console-filter-logs").click();
    await waitForRows(page, 3);
    await page.getByTestId("console-filter-requests").click();
    await waitForRows(page, 2);

    await page.getByTestId("console-filter-all").click();
    const search = page.getByTestId("console-search");
    await search.fill("404");
    await waitForRows(page, 1);
    assert.equal(await page.getByTestId("console-shown").textContent(), "1 of 5");
    await search.press("Escape");
    assert.equal(await search.inputValue(), "");
    await waitForRows(page, 5);
    await search.fill("nothing like this");
    await page.getByText("Nothing matches the filter.").waitFor();

    await page.getByRole("button", { name: "Clear the console" }).click();
    await page.getByText("Requests you send and what scripts print show up here.").waitFor();
    assert.deepEqual(problems, []);
    await context.close();
  });

  it("opens from the activity bar and closes from its bar", async () => {
    const { page, context, problems } = await openPage();
    await page.getByTestId("console-button").click();
    const panel = page.getByTestId("console-panel");
    await panel.getByText("Requests you send and what scripts print show up here.").waitFor();
    assert.equal(await page.getByRole("button", { name: "Clear the console" }).isDisabled(), true);
    await page.getByRole("button", { name: "Close the console" }).click();
    await panel.waitFor({ state: "detached" });
    assert.deepEqual(problems, []);
    await context.close();
  });
});
