// The WebSocket tab on the browser preview: connecting, the composer's formats, the
// live list with its search, filter and details, closing with a code, and the entries
// a session keeps under a flood, with the count of those it let go.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { openPage, useBrowser } from "./harness.mjs";

useBrowser();

async function openSocketTab(page, url) {
  await page.getByTestId("sidebar-new").click();
  await page.getByRole("menuitem", { name: "New WebSocket request" }).click();
  const field = page.getByTestId("url-bar").getByTestId("request-url");
  await field.click();
  await page.keyboard.type(url);
}

const rows = (page) => page.getByTestId("socket-list").getByTestId("socket-row");

async function compose(page, format, text) {
  await page.getByTestId("socket-format").getByRole("radio", { name: format }).click();
  const editor = page.getByTestId("socket-message");
  await editor.click();
  await page.keyboard.press("Control+A");
  await page.keyboard.press("Delete");
  await page.keyboard.insertText(text);
}

describe("a WebSocket tab", () => {
  it("connects, sends text, JSON and bytes, refuses bad input, and closes with a code and reason", async () => {
    const { page, context, problems } = await openPage();
    await openSocketTab(page, "wss://echo.acme-store.example/live");
    await page.getByTestId("socket-empty").waitFor();
    await page.getByTestId("socket-connect").click();
    await page.getByTestId("socket-state").filter({ hasText: "Connected" }).waitFor();
    await rows(page).filter({ hasText: /^.*Connected in/ }).waitFor();
    await rows(page).filter({ hasText: "Welcome to the preview's echo socket" }).waitFor();

    await compose(page, "JSON", '{"hello": [1, 2]}');
    await page.getByTestId("socket-send").click();
    await rows(page).filter({ hasText: '{"hello": [1, 2]}' }).nth(1).waitFor();
    await compose(page, "JSON", "{nope");
    await page.getByTestId("socket-send").click();
    await page.getByText("The message is not valid JSON").waitFor();
    await compose(page, "Hex", "0x01 0x02 ff");
    await page.getByTestId("socket-send").click();
    await rows(page).filter({ hasText: "Binary 0102ff" }).nth(1).waitFor();
    await compose(page, "Base64", "AAEC/w=");
    await page.getByTestId("socket-send").click();
    await page.getByText("The message is not base64").waitFor();
    await compose(page, "Base64", "AAEC/w==");
    await page.getByTestId("socket-send").click();
    await rows(page).filter({ hasText: "Binary 000102ff" }).nth(1).waitFor();
    assert.match(await page.getByTestId("socket-sent").textContent(), /^↑ 3 · 24 B$/);

    // The filter and the search keep what they name; an opened row shows it whole.
    await page.getByTestId("socket-direction").getByRole("radio", { name: "Sent" }).click();
    assert.equal(await rows(page).count(), 3);
    await page.getByTestId("socket-direction").getByRole("radio", { name: "All" }).click();
    await page.getByTestId("socket-search").fill("HELLO");
    assert.equal(await rows(page).count(), 2);
    await rows(page).first().click();
    assert.equal(await page.getByTestId("socket-details").locator("pre").textContent(), '{\n  "hello": [\n    1,\n    2\n  ]\n}');
    await page.getByTestId("socket-search").press("Escape");

    await page.getByTestId("socket-close-code").click();
    await page.getByRole("textbox", { name: "Close code" }).fill("4000");
    await page.getByTestId("prompt").getByRole("button", { name: "Next" }).click();
    await page.getByRole("textbox", { name: "Reason" }).fill("done here");
    await page.getByTestId("prompt").getByRole("button", { name: "Disconnect" }).click();
    await page.getByTestId("socket-state").filter({ hasText: "Disconnected" }).waitFor();
    await rows(page).filter({ hasText: "Closed · 4000 · done here" }).waitFor();
    assert.equal(await page.getByTestId("socket-connect").textContent(), "Connect");
    assert.deepEqual(problems, []);
    await context.close();
  });

  it("shows a refused address as an error and a close, never connected", async () => {
    const { page, context, problems } = await openPage();
    await openSocketTab(page, "https://not-a-socket.example/");
    await page.keyboard.press("Enter");
    await page.getByTestId("socket-state").filter({ hasText: "Not connected" }).waitFor();
    await rows(page).filter({ hasText: "The URL is not valid: only ws:// and wss:// addresses open a WebSocket" }).waitFor();
    await rows(page).filter({ hasText: /Closed$/ }).waitFor();
    assert.deepEqual(problems, []);
    await context.close();
  });

  it("keeps the newest 2,000 entries of a flood, counts the others and freezes while scrolled up", async () => {
    const { page, context, problems } = await openPage();
    await openSocketTab(page, "wss://echo.acme-store.example/live");
    await page.getByTestId("socket-connect").click();
    await page.getByTestId("socket-state").filter({ hasText: "Connected" }).waitFor();
    await compose(page, "Text", "flood");
    // 1,200 sends come back as 2,400 entries beside the greeting and the connection.
    await page.evaluate(async () => {
      const send = document.querySelector("[data-testid=socket-send]");
      for (let index = 0; index < 1200; index += 1) send.click();
    });
    await page.getByTestId("socket-sent").filter({ hasText: /^↑ 1200 · / }).waitFor({ timeout: 30000 });
    const counted = () =>
      page.evaluate(() => {
        const number = (id, pattern) => Number(pattern.exec(document.querySelector(`[data-testid=${id}]`)?.textContent ?? "")?.[1] ?? NaN);
        return { received: number("socket-received", /^↓ (\d+)/), dropped: number("socket-dropped", /^(\d+) earlier/) };
      });
    // Every echo is back once 1,201 messages came (the preview's own ticks come on top).
    await page.waitForFunction(() => Number(/^↓ (\d+)/.exec(document.querySelector("[data-testid=socket-received]")?.textContent ?? "")?.[1]) >= 1201, null, { timeout: 30000 });
    const { received, dropped } = await counted();
    // The connection, the sent messages and the received ones, less the 2,000 kept.
    assert.equal(dropped, 1 + 1200 + received - 2000);
    // Only the rows on screen are drawn.
    assert.ok((await rows(page).count()) < 200);
    const list = page.getByTestId("socket-list");
    await list.hover();
    await page.mouse.wheel(0, -400);
    await page.getByTestId("live-new").waitFor();
    await page.evaluate(() => document.querySelector("[data-testid=socket-send]").click());
    await page.getByTestId("live-new").filter({ hasText: /^[1-9]\d* new entr/ }).waitFor();
    await page.getByTestId("live-new").click();
    await page.getByTestId("live-new").waitFor({ state: "detached" });
    assert.deepEqual(problems, []);
    await context.close();
  });
});
