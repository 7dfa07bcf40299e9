// A collection's mock server in the real window through the real core: started
// from the collection tab, the collection's request sent to it through the
// editor's mock chip, and the call in the server's log.
import assert from "node:assert/strict";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { Driver, keys } from "./webdriver.mjs";

const binary = process.env.LARKSPIRE_BINARY;
assert.ok(binary, "LARKSPIRE_BINARY names the executable");

const dataDir = mkdtempSync(join(tmpdir(), "larkspire-mock-"));
let driver;
let session;

const call = (command, args = {}) => session.invoke(command, args);

const collection = JSON.stringify({
  info: { name: "Health shop", _postman_id: "e2e-mock-shop", schema: "https://schema.getpostman.com/json/collection/v2.1.0/collection.json" },
  variable: [{ key: "baseUrl", value: "http://127.0.0.1:9" }],
  item: [
    {
      name: "Health",
      request: { method: "GET", url: { raw: "{{baseUrl}}/health", host: ["{{baseUrl}}"], path: ["health"] } },
      response: [{ name: "All fine", code: 200, status: "OK", header: [{ key: "Content-Type", value: "application/json" }], body: '{"ok":true}' }],
    },
  ],
});

const rowEvent = (name, type) =>
  session.execute(
    `const row = [...document.querySelectorAll("[data-testid=tree-row]")].find((r) => r.querySelector("[data-testid=tree-name]")?.textContent === arguments[0]);
     if (!row) return false;
     row.dispatchEvent(new MouseEvent(arguments[1], { bubbles: true, detail: arguments[1] === "dblclick" ? 2 : 1 }));
     return true;`,
    [name, type],
  );

const clickText = (text) =>
  session.execute(`const label = [...document.querySelectorAll("label")].find((l) => l.textContent === arguments[0]); label?.click(); return !!label;`, [text]);

before(async () => {
  driver = await Driver.start({ LARKSPIRE_DATA_DIR: dataDir });
  session = await driver.launch(binary, { shot: "mock-timeout.png" });
});

after(async () => {
  await session?.close().catch(() => {});
  await driver?.stop();
  rmSync(dataDir, { recursive: true, force: true });
});

describe("a mock server in the real window", () => {
  it("answers the collection's request sent through the mock chip and logs the call", async () => {
    await call("import_text", { text: collection });
    await session.reload();
    await session.until("the collection's row", () => rowEvent("Health shop", "dblclick"));
    await session.click("[data-testid=place-panel-mock]");
    await session.click("[data-testid=mock-start-here]");
    const address = await session.textMatching("[data-testid=mock-address]", /^http:\/\/localhost:\d+$/);
    await session.until("the override switch", () => clickText("Send the requests of this collection to the mock server"));

    const shown = () => session.execute(`return [...document.querySelectorAll("[data-testid=tree-name]")].some((n) => n.textContent === "Health");`);
    if (!(await shown())) await rowEvent("Health shop", "click");
    await session.until("the request's row", shown);
    await rowEvent("Health", "dblclick");
    await session.textMatching("[data-testid=mock-chip]", /^Mock server$/);
    await session.click("[data-testid=request-url]");
    await session.pressWithControl(keys.enter);
    await session.textMatching("[data-testid=response-status]", /^200/);

    await session.click("[data-testid=mock-chip]");
    const logged = await session.textMatching("[data-testid=mock-call]", /GET\/health200All fine/);
    assert.match(logged, /ms$/);
    assert.match(address, /^http:\/\/localhost:/);
    const running = await call("mock_running");
    assert.equal(Object.values(running).length, 1);
  });
});
