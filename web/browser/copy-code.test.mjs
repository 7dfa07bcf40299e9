// Copy as code on the browser preview: secrets left out until asked, the code on
// the clipboard.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { openPage, useBrowser } from "./harness.mjs";

useBrowser();

const menu = (page, id) => page.evaluate((id) => window.larkspireMock.menu(id), id);

describe("copy as code", () => {
  it("leaves a secret query value out until asked and copies the chosen language", async () => {
    const { page, context, problems } = await openPage();
    await context.grantPermissions(["clipboard-read", "clipboard-write"]);
    await menu(page, "new_request");
    await page.getByTestId("request-url").fill("https://api.test/items?api_key=abc123&q=1");
    await menu(page, "copy_code");
    const dialog = page.getByTestId("copy-code");
    const code = dialog.getByTestId("copy-code-text");
    await code.getByText("curl --location --globoff 'https://api.test/items?api_key={{api_key}}&q=1'").waitFor();
    await dialog.getByTestId("copy-code-secrets").check();
    await code.getByText("curl --location 'https://api.test/items?api_key=abc123&q=1'").waitFor();
    await dialog.getByTestId("copy-code-python").click();
    await code.getByText("response = requests.get(").waitFor();
    await dialog.getByTestId("copy-code-copy").click();
    await page.getByTestId("toast").filter({ hasText: "Copied as Python · requests" }).waitFor();
    await dialog.waitFor({ state: "detached" });
    const copied = await page.evaluate(() => navigator.clipboard.readText());
    assert.match(copied, /^import requests\n\nresponse = requests\.get\(\n {4}"https:\/\/api\.test\/items\?api_key=abc123&q=1",/);
    assert.deepEqual(problems, []);
    await context.close();
  });
});
