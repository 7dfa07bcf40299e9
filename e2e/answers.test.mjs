// Working with answers in the real window through the real core: a small OpenAPI
// description is imported, its request sent twice to a server on 127.0.0.1 whose answer
// changes, so one check passes and the other fails; the two answers are compared from
// history, one is saved as an example and the other compared against it.
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { useWindow } from "./webdriver.mjs";
import { serveOnLoopback, stopServer } from "./loopback.mjs";

const app = useWindow("answers");
const { call, menu } = app;
let server;
let base;
let served = 0;

// The first answer fits the description, the second does not.
function answer(request, response) {
  served += 1;
  const body = served === 1 ? { id: 1, name: "Rex" } : { id: "one", tag: "new" };
  response.writeHead(200, { "Content-Type": "application/json", "X-Request-Id": `r-${served}` });
  response.end(JSON.stringify(body));
}

const description = (url) =>
  JSON.stringify({
    openapi: "3.0.3",
    info: { title: "Pets", version: "1" },
    servers: [{ url }],
    paths: {
      "/pets/{petId}": {
        get: {
          summary: "Get a pet",
          parameters: [{ name: "petId", in: "path", required: true, schema: { type: "integer" }, example: 1 }],
          responses: {
            200: {
              description: "A pet",
              content: { "application/json": { schema: { type: "object", required: ["id", "name"], properties: { id: { type: "integer" }, name: { type: "string" }, tag: { type: "string", nullable: true } } } } },
            },
          },
        },
      },
    },
  });

const count = (selector) => app.session.execute("return document.querySelectorAll(arguments[0]).length", [selector]);
const click = (selector) =>
  app.session.until(selector, () => app.session.execute("const element = document.querySelector(arguments[0]); element?.click(); return Boolean(element);", [selector]));
// A button or menu entry by its text, clicked as the pointer would.
const clickText = (selector, text) =>
  app.session.until(`${selector} "${text}"`, () =>
    app.session.execute(
      `const found = [...document.querySelectorAll(arguments[0])].find((element) => element.textContent.trim() === arguments[1]);
       if (!found) return false;
       found.click();
       return true;`,
      [selector, text],
    ),
  );
const rowEvent = (name, type) =>
  app.session.until(`the tree row ${name}`, () =>
    app.session.execute(
      `const row = [...document.querySelectorAll("[data-testid=tree-row]")].find((r) => r.querySelector("[data-testid=tree-name]")?.textContent === arguments[0]);
       if (!row) return false;
       row.dispatchEvent(new MouseEvent(arguments[1], { bubbles: true, detail: arguments[1] === "dblclick" ? 2 : 1 }));
       return true;`,
      [name, type],
    ),
  );

// Folders are opened until the request's row shows, then it is opened in a tab.
const openRequest = (name) =>
  app.session.until(`the request ${name}`, () =>
    app.session.execute(
      `const rows = [...document.querySelectorAll("[data-testid=tree-row]")];
       const row = rows.find((r) => r.querySelector("[data-testid=tree-name]")?.textContent === arguments[0]);
       if (row) {
         row.dispatchEvent(new MouseEvent("dblclick", { bubbles: true, detail: 2 }));
         return true;
       }
       rows.filter((r) => r.getAttribute("aria-expanded") === "false").forEach((r) => r.dispatchEvent(new MouseEvent("click", { bubbles: true, detail: 1 })));
       return false;`,
      [name],
    ),
  );

async function sendAndWait(sent) {
  await menu("send");
  await app.session.until(`answer ${sent}`, async () => served === sent && (await count("[data-testid=response-done]")) === 1);
  await click("[data-testid=response-panel-tests]");
}

before(async () => {
  ({ server, base } = await serveOnLoopback(answer));
});

after(() => stopServer(server));

describe("answers in the window", () => {
  it("checks two answers against an imported description, compares them and compares with an example", async () => {
    await app.session.element("html.is-desktop [data-testid=app-root]");
    const path = join(app.filesDir, "pets.openapi.json");
    writeFileSync(path, description(base));
    await call("automation_emit", { event: "file-drop", payload: { type: "drop", paths: [path] } });
    await app.session.textIs("[data-testid=report-collection]", /^Pets 1 request/);
    await clickText("[data-testid=import-dialog] button", "Done");
    await rowEvent("Pets", "click");
    await openRequest("Get a pet");
    await app.session.textIs("[data-testid=tab-name]", /^Get a pet$/);

    const check = "Matches the schema of GET /pets/{petId} → 200";
    await sendAndWait(1);
    await app.session.textIs("[data-testid=tests-panel] .test-passed", new RegExp(`^✓${check.replace(/[{}$]/g, "\\$&")}OpenAPI$`));
    await sendAndWait(2);
    const failed = await app.session.textIs("[data-testid=tests-panel] .test-failed", /Matches the schema/);
    assert.match(failed, /\$: name is missing\n\$\.id: must be integer/);

    // The older answer, from the history list's menu, against the open one.
    await click("[data-testid=section-history]");
    await app.session.until("two history rows", async () => (await count("[data-testid=history-row]")) === 2);
    await app.session.execute(`document.querySelectorAll("[data-testid=history-row]")[1].dispatchEvent(new MouseEvent("contextmenu", { bubbles: true, clientX: 200, clientY: 200 }));`);
    await clickText("[role=menuitem]", "Compare with the open response");
    await app.session.textIs("[data-testid=compare-summary]", /^\d+ differences$/);
    await click("[data-testid=compare-panel-headers]");
    await app.session.textIs("[data-testid=compare-headers]", /X-Request-Idr-1r-2/);
    await click("[data-testid=compare-stop]");

    // The open answer becomes an example; the first answer, reopened, is compared with it.
    await click("[data-testid=response-panel-body]");
    await click("[data-testid=save-example]");
    await app.session.type("[role=dialog] input", "Changed");
    await clickText("[role=dialog] button", "Save");
    await app.session.textIs("[data-testid=examples-button]", /Examples1/);
    await click("[data-testid=compare-button]");
    await clickText("[role=menuitem]", "200 · Changed");
    await app.session.textIs("[data-testid=compare-source]", /^Example “Changed”$/);
    await app.session.textIs("[data-testid=compare-summary]", /^The bodies are the same$/);
    await click("[data-testid=compare-stop]");
  });
});
