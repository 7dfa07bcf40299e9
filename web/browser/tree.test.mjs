// The sidebar tree on the browser preview: create, rename, move by drag and by
// keyboard, duplicate, and delete with its confirmation.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { openPage, useBrowser } from "./harness.mjs";

useBrowser();

const row = (page, name) => page.locator(`[data-testid=tree-row]:has([data-testid=tree-name]:text-is("${name}"))`);

// The rows as drawn, top to bottom, indented by depth.
async function outline(page) {
  return page.$$eval("[data-testid=tree-row]", (rows) =>
    rows
      .sort((a, b) => a.offsetTop - b.offsetTop)
      .map((r) => "  ".repeat(Number(r.getAttribute("aria-level")) - 1) + r.querySelector("[data-testid=tree-name]").textContent),
  );
}

async function menu(page, name, label) {
  await row(page, name).hover();
  await row(page, name).getByTestId("tree-more").click();
  await page.getByRole("menuitem", { name: label }).click();
}

async function expand(page, ...names) {
  for (const name of names) {
    if ((await row(page, name).getAttribute("aria-expanded")) !== "true") await row(page, name).click();
  }
}

describe("the collection tree", () => {
  it("creates a collection, a folder in it and a request in that folder", async () => {
    const { page, context, problems } = await openPage();
    await page.getByTestId("sidebar-new").click();
    await page.getByRole("menuitem", { name: "New collection" }).click();
    const prompt = page.getByTestId("prompt").locator("input");
    assert.equal(await prompt.inputValue(), "New collection");
    await prompt.fill("  Zeta  ");
    await prompt.press("Enter");
    await row(page, "Zeta").waitFor();
    assert.equal(await row(page, "Zeta").getAttribute("aria-selected"), "true");

    await menu(page, "Zeta", "Add folder");
    await page.getByTestId("prompt").locator("input").fill("Docs");
    await page.getByTestId("prompt").locator("input").press("Enter");
    await row(page, "Docs").waitFor();
    await menu(page, "Docs", "Add request");
    await row(page, "New request").waitFor();
    const lines = await outline(page);
    assert.deepEqual(lines.slice(lines.indexOf("Zeta")), ["Zeta", "  Docs", "    New request"]);
    // The new request opens pinned in a tab, its URL field focused.
    await page.locator("[data-testid=tab][data-preview=false]", { hasText: "New request" }).waitFor();
    assert.equal(await page.evaluate(() => document.activeElement?.getAttribute("data-testid")), "request-url");
    assert.deepEqual(problems, []);
    await context.close();
  });

  it("renames inline with F2, keeps the name on Escape or blanks, and the tab follows", async () => {
    const { page, context } = await openPage();
    await expand(page, "Acme Store API");
    await row(page, "Health check").dblclick();
    await page.locator("[data-testid=tab]", { hasText: "Health check" }).waitFor();
    await row(page, "Health check").click();
    await page.keyboard.press("F2");
    await page.getByTestId("tree-rename").fill("Ping");
    await page.keyboard.press("Escape");
    await row(page, "Health check").waitFor();
    await page.keyboard.press("F2");
    await page.getByTestId("tree-rename").fill("   ");
    await page.keyboard.press("Enter");
    await row(page, "Health check").waitFor();
    await page.keyboard.press("F2");
    await page.getByTestId("tree-rename").fill(" Ping ");
    await page.keyboard.press("Enter");
    await row(page, "Ping").waitFor();
    await page.locator("[data-testid=tab]", { hasText: "Ping" }).waitFor();
    await context.close();
  });

  it("moves by drag: into a folder, before a folder, and collections in their order", async () => {
    const { page, context } = await openPage();
    await expand(page, "Acme Store API");
    const box = async (name) => row(page, name).boundingBox();
    // The middle of a closed folder: to its end.
    const auth = await box("Auth");
    await row(page, "Health check").dragTo(row(page, "Auth"), { targetPosition: { x: 40, y: auth.height / 2 } });
    await row(page, "Health check").waitFor();
    let lines = await outline(page);
    assert.deepEqual(lines.slice(1, 6), ["  Auth", "    Sign in", "    Refresh token", "    Sign out", "    Health check"]);
    // The upper quarter of a closed folder: before it.
    await row(page, "Upload avatar").dragTo(row(page, "Users"), { targetPosition: { x: 40, y: 2 } });
    lines = await outline(page);
    assert.equal(lines[lines.indexOf("  Upload avatar") + 1], "  Users");
    // A folder dropped onto its own child shows no indicator and stays.
    await row(page, "Auth").dragTo(row(page, "Sign in"), { targetPosition: { x: 40, y: 14 } });
    assert.deepEqual((await outline(page)).slice(1, 3), ["  Auth", "    Sign in"]);
    // A collection over the upper half of another: before it.
    await row(page, "Billing Service").dragTo(row(page, "Acme Store API"), { targetPosition: { x: 40, y: 4 } });
    lines = await outline(page);
    assert.ok(lines.indexOf("Billing Service") < lines.indexOf("Acme Store API"), lines.join("\n"));
    await context.close();
  });

  it("opens a closed folder hovered in its middle while dragging", async () => {
    const { page, context } = await openPage();
    await expand(page, "Acme Store API");
    // The drag events themselves: a pointer held still sends no more of them.
    const data = await page.evaluateHandle(() => new DataTransfer());
    const auth = await row(page, "Auth").boundingBox();
    await row(page, "Health check").dispatchEvent("dragstart", { dataTransfer: data });
    await row(page, "Auth").dispatchEvent("dragover", { dataTransfer: data, clientX: auth.x + 40, clientY: auth.y + auth.height / 2 });
    await page.locator("[data-testid=tree-row][data-drop=inside]", { hasText: "Auth" }).waitFor();
    await page.locator("[data-testid=tree-row][aria-expanded=true]", { hasText: "Auth" }).waitFor();
    await row(page, "Sign in").waitFor();
    await row(page, "Health check").dispatchEvent("dragend", { dataTransfer: data });
    await page.locator("[data-testid=tree-row][data-drop]").waitFor({ state: "detached" });
    await context.close();
  });

  it("moves by keyboard: Alt+Up and Alt+Down among siblings", async () => {
    const { page, context } = await openPage();
    await expand(page, "Acme Store API");
    await row(page, "Upload avatar").click();
    await page.keyboard.press("Alt+ArrowUp");
    await page.waitForFunction(() => {
      const names = [...document.querySelectorAll("[data-testid=tree-row][aria-level='2'] [data-testid=tree-name]")].map((n) => n.textContent);
      return names.indexOf("Upload avatar") < names.indexOf("Health check");
    });
    // Arrow keys walk the rows; Left goes to the parent row.
    await page.keyboard.press("ArrowDown");
    assert.equal(await row(page, "Health check").getAttribute("aria-selected"), "true");
    await page.keyboard.press("ArrowLeft");
    assert.equal(await row(page, "Acme Store API").getAttribute("aria-selected"), "true");
    await page.keyboard.press("Alt+ArrowDown");
    await page.waitForFunction(() => {
      const names = [...document.querySelectorAll("[data-testid=tree-row][aria-level='1'] [data-testid=tree-name]")].map((n) => n.textContent);
      return names.indexOf("Acme Store API") > names.indexOf("Billing Service");
    });
    await context.close();
  });

  it("duplicates a request right after it and selects the copy", async () => {
    const { page, context } = await openPage();
    await expand(page, "Acme Store API", "Users");
    await menu(page, "Get user", "Duplicate");
    await row(page, "Get user Copy").waitFor();
    const lines = await outline(page);
    assert.equal(lines[lines.indexOf("    Get user") + 1], "    Get user Copy");
    assert.equal(await row(page, "Get user Copy").getAttribute("aria-selected"), "true");
    await context.close();
  });

  it("deletes only after the confirmation, which counts what is inside", async () => {
    const { page, context } = await openPage();
    await expand(page, "Acme Store API");
    await menu(page, "Users", "Delete");
    const confirm = page.getByRole("dialog");
    await confirm.getByText("Delete folder “Users”?").waitFor();
    await confirm.getByText("It contains 5 items. This cannot be undone.").waitFor();
    await confirm.getByRole("button", { name: "Cancel" }).click();
    await row(page, "Users").waitFor();

    await menu(page, "Users", "Delete");
    await page.getByRole("dialog").getByRole("button", { name: "Delete" }).click();
    await row(page, "Users").waitFor({ state: "detached" });

    await menu(page, "Health check", "Delete");
    await page.getByRole("dialog").getByText("This cannot be undone.", { exact: true }).waitFor();
    await page.getByRole("dialog").getByRole("button", { name: "Delete" }).click();
    await row(page, "Health check").waitFor({ state: "detached" });
    await context.close();
  });
});
