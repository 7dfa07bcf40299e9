// Mock servers on the browser preview: started from the collection tab, the
// override that sends the collection's requests there with the editor's chip,
// the delay field's bounds, and a stop.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { openPage, useBrowser } from "./harness.mjs";

useBrowser();

const row = (page, name) => page.locator(`[data-testid=tree-row]:has([data-testid=tree-name]:text-is("${name}"))`);

describe("mock servers in the page", () => {
  it("starts from the collection, sends its requests there and stops", async () => {
    const { page, problems } = await openPage();
    await row(page, "Acme Store API").dblclick();
    await page.getByTestId("place-panel-mock").click();
    await page.getByTestId("mock-start-here").click();
    const tab = page.getByTestId("mock-tab");
    await tab.getByTestId("mock-address").getByText("http://localhost:4010").waitFor();
    await tab.getByRole("tab", { name: /Examples/ }).click();
    assert.ok((await tab.getByTestId("mock-routes").locator("tbody tr").count()) > 0);

    // The delay field keeps within 60 seconds.
    await tab.getByTestId("mock-delay").fill("90000");
    await tab.getByTestId("mock-delay").press("Enter");
    assert.equal(await tab.getByTestId("mock-delay").inputValue(), "60000");

    await tab.getByText("Send the requests of this collection to the mock server").click();
    await tab.getByText("{{baseUrl}} is http://localhost:4010 while the server runs; the environment stays as it is.").waitFor();
    await row(page, "Acme Store API").click();
    await row(page, "Users").click();
    await row(page, "Get user").dblclick();
    const chip = page.getByTestId("mock-chip");
    await chip.getByText("Mock server").waitFor();
    await chip.click();
    await tab.waitFor();

    await tab.getByTestId("mock-stop").click();
    await tab.getByText("Stopped").waitFor();
    await page.getByTestId("mock-chip").waitFor({ state: "detached" });
    assert.deepEqual(problems, []);
  });
});
