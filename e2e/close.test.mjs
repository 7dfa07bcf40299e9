// Closing the window right after a change keeps the change: the page writes what
// is still waiting for its pause before the window goes.
import assert from "node:assert/strict";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";
import { Driver } from "./webdriver.mjs";

const binary = process.env.LARKSPIRE_BINARY;
const dataDir = mkdtempSync(join(tmpdir(), "larkspire-close-"));
let driver;
let session;

const call = (command, args = {}) => session.invoke(command, args);
const click = (selector) => session.execute(`document.querySelector(arguments[0]).click();`, [selector]);

before(async () => {
  driver = await Driver.start({ LARKSPIRE_DATA_DIR: dataDir });
  session = await driver.session(binary, ["--automation"]);
  await session.element("html.is-desktop[lang=en] [data-testid=app-root]");
});

after(async () => {
  await session?.close().catch(() => {});
  await driver?.stop();
  rmSync(dataDir, { recursive: true, force: true });
});

describe("closing the window", () => {
  it("writes a setting changed just before it closed", async () => {
    await call("automation_emit", { event: "menu", payload: "settings" });
    await session.element("[data-testid=settings]");
    await click("#settings-tab-appearance");
    await session.element("[data-testid=settings-page-appearance]");
    await click("[data-testid=language] [role=radio]:nth-child(2)");
    await session.element("html[lang=ru] [data-testid=settings]");
    await call("automation_close");
    // The program ends once the page has written what was pending.
    const until = Date.now() + 15000;
    while (await call("app_info").then(() => true, () => false)) {
      assert.ok(Date.now() < until, "the window did not close");
      await sleep(50);
    }
    await session.close().catch(() => {});
    session = await driver.session(binary, ["--automation"]);
    await session.element("html.is-desktop[lang=ru] [data-testid=app-root]");
    const stored = JSON.parse(await call("kv_get", { key: "settings" }));
    assert.equal(stored.language, "ru");
  });
});
