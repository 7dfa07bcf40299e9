// English to Russian and back: texts, plural forms, sizes, durations and dates follow the setting.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { openPage, useBrowser } from "./harness.mjs";

useBrowser();

const menu = (page, id) => page.evaluate((id) => window.larkspireMock.menu(id), id);

async function restoreLines(page) {
  await menu(page, "restore_backup");
  const dialog = page.getByTestId("restore-dialog");
  await dialog.waitFor();
  const lines = {
    title: await dialog.getByRole("heading").textContent(),
    made: await dialog.getByTestId("restore-made").textContent(),
    counts: await dialog.getByTestId("restore-counts").locator("li").allTextContents(),
  };
  await page.keyboard.press("Escape");
  await dialog.waitFor({ state: "detached" });
  return lines;
}

async function chooseLanguage(page, label) {
  await menu(page, "settings");
  const settings = page.getByTestId("settings");
  await settings.waitFor();
  await settings.getByRole("tab").first().click();
  await page.getByTestId("language").getByRole("radio", { name: label }).click();
  await page.keyboard.press("Escape");
  await settings.waitFor({ state: "detached" });
}

// What a sent response shows of its time and size: the bar and the timeline's phases.
async function responseFigures(page) {
  await page.getByTestId("response-panel-timeline").click();
  return {
    time: await page.getByTestId("response-time").textContent(),
    size: await page.getByTestId("response-size").textContent(),
    phases: await page.getByTestId("timings").locator(".timing-value").allTextContents(),
  };
}

describe("the language", () => {
  it("writes a response's durations and sizes with the Russian units and decimal comma, and back", async () => {
    const { page, context, problems } = await openPage();
    await menu(page, "new_request");
    const field = page.getByTestId("request-url");
    await field.fill("https://api.acme-store.example/v2/large/5000");
    await field.press("Control+Enter");
    await page.getByTestId("response-status").filter({ hasText: "200 OK" }).waitFor();
    const english = await responseFigures(page);
    assert.equal(english.time, "180 ms");
    assert.match(english.size, /^4\.\d\d KB$/);
    assert.deepEqual(english.phases.slice(0, 3), ["4.2 ms", "12 ms", "23 ms"]);

    await chooseLanguage(page, "Русский");
    const russian = await responseFigures(page);
    assert.equal(russian.time, "180 мс");
    assert.equal(russian.size, english.size.replace(".", ",").replace("KB", "КБ"));
    assert.deepEqual(russian.phases, english.phases.map((text) => text.replace(".", ",").replace("ms", "мс")));

    await chooseLanguage(page, "English");
    assert.deepEqual(await responseFigures(page), english);
    assert.deepEqual(problems, []);
    await context.close();
  });

  it("switches the page to Russian and back, with plurals, sizes and dates", async () => {
    const { page, context, problems } = await openPage();
    const english = await restoreLines(page);
    assert.equal(english.title, "Restore from a backup");
    assert.match(english.made, /^Made \d{1,2} [A-Z][a-z]+ \d{4} at \d{2}:\d{2} by Larkspire 0\.8\.1 · 1\.50 MB$/);
    assert.deepEqual(english.counts, ["2 collections", "19 requests", "3 environments", "0 responses in history", "0 cookies"]);

    await chooseLanguage(page, "Русский");
    assert.equal(await page.evaluate(() => document.documentElement.lang), "ru");
    assert.ok(await page.evaluate(() => window.larkspireMock.calls.includes("set_language")));
    assert.equal(await page.getByTestId("welcome").getByRole("paragraph").textContent(), "Быстрый REST-клиент. Всё остаётся на этом компьютере.");
    const russian = await restoreLines(page);
    assert.equal(russian.title, "Восстановление из копии");
    assert.match(russian.made, /^Создана \d{1,2} [а-я]+ \d{4} г\., \d{2}:\d{2} в Larkspire 0\.8\.1 · 1,50 МБ$|^Создана \d{1,2} [а-я]+ \d{4} г\. в \d{2}:\d{2} в Larkspire 0\.8\.1 · 1,50 МБ$/);
    assert.deepEqual(russian.counts, ["2 коллекции", "19 запросов", "3 окружения", "0 ответов в истории", "0 cookie"]);

    await chooseLanguage(page, "English");
    assert.equal(await page.evaluate(() => document.documentElement.lang), "en");
    assert.deepEqual(await restoreLines(page), english);
    assert.deepEqual(problems, []);
    await context.close();
  });
});
