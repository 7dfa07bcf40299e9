// One chromium for a test file, a fresh page per test on the served preview.
import { existsSync } from "node:fs";
import { after, before } from "node:test";
import { chromium } from "playwright-core";

const executablePath = ["/usr/bin/chromium", "/usr/bin/chromium-browser"].find((path) => existsSync(path));
export const pageUrl = process.env.LARKSPIRE_PAGE_URL ?? "http://127.0.0.1:4173/";

let browser;

export function useBrowser() {
  before(async () => {
    if (!executablePath) throw new Error("Debian's chromium is not installed (/usr/bin/chromium)");
    browser = await chromium.launch({
      executablePath,
      headless: true,
      args: ["--disable-gpu", "--disable-background-networking", "--disable-component-update", "--disable-sync", "--no-first-run", "--disable-quic"],
    });
  });
  after(async () => {
    await browser?.close();
  });
}

// A new page of the preview, started and drawn; `init` runs before the page's own scripts.
export async function openPage({ init, initArg, colorScheme = "light", locale = "en-GB", timezoneId = "Europe/Berlin" } = {}) {
  const context = await browser.newContext({ colorScheme, locale, timezoneId, viewport: { width: 1360, height: 860 } });
  const page = await context.newPage();
  const problems = [];
  page.on("pageerror", (error) => problems.push(error));
  if (init) await page.addInitScript(init, initArg);
  await page.goto(pageUrl);
  await page.getByTestId("app-root").waitFor();
  return { page, context, problems };
}

// A row of the sidebar tree by its name.
export const treeRow = (page, name) => page.locator(`[data-testid=tree-row]:has([data-testid=tree-name]:text-is("${name}"))`);

// Opens a request of the preview's "Acme Store API" in its tab, from the tree (inside `folder` when given).
export async function openRequest(page, folder, name) {
  await treeRow(page, "Acme Store API").click();
  if (folder) await treeRow(page, folder).click();
  await treeRow(page, name).dblclick();
  await page.getByTestId("request-view").waitFor();
}

// A new request tab with the address typed in, sent with Ctrl+Enter; waits for the answer.
export async function sendFromNewTab(page, url) {
  await page.evaluate(() => window.larkspireMock.menu("new_request"));
  const field = page.getByTestId("request-url");
  await field.fill(url);
  await field.press("Control+Enter");
  await page.getByTestId("response-status").first().waitFor();
}
