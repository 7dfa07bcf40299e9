// The sample collection on the browser preview: offered by the welcome view until it exists.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { openPage, useBrowser } from "./harness.mjs";

useBrowser();

const row = (page, name) => page.locator(`[data-testid=tree-row]:has([data-testid=tree-name]:text-is("${name}"))`);

describe("the sample collection", () => {
  it("is added from the welcome view, then the offer goes and its requests open", async () => {
    const { page, context, problems } = await openPage();
    const offer = page.getByTestId("welcome-sample");
    assert.equal(await offer.textContent(), "Add the sample collection");
    await offer.click();
    await page.getByText("The sample collection is ready. Open a request and click Send.").waitFor();
    await offer.waitFor({ state: "detached" });
    await row(page, "Larkspire Samples").waitFor();
    await row(page, "Basics").click();
    await row(page, "Post JSON").dblclick();
    await page.getByTestId("request-method").filter({ hasText: "POST" }).waitFor();
    assert.equal(await page.getByTestId("request-url").textContent(), "{{baseUrl}}/post");
    assert.deepEqual(problems, []);
    await context.close();
  });
});
