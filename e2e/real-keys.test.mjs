// Keys and the mouse as a user gives them, through the X server (xdotool), into the
// real window: a send right after typing, Ctrl+S in the name field, Enter in a name
// prompt, and a tab bar with more tabs than fit and its list of every tab.
import assert from "node:assert/strict";
import { describe, it, after, before } from "node:test";
import { useWindow } from "./webdriver.mjs";
import { serveOnLoopback, stopServer } from "./loopback.mjs";
import { XWindow } from "./xinput.mjs";

const app = useWindow("real-keys");
let server;
let base;
const targets = [];
let x;

before(async () => {
  ({ server, base } = await serveOnLoopback((request, response) => {
    targets.push(request.url);
    response.writeHead(200, { "Content-Type": "text/plain" }).end("ok");
  }));
});

after(() => stopServer(server));

const session = () => app.session;
const count = (selector) => session().execute("return document.querySelectorAll(arguments[0]).length", [selector]);
const rectOf = (selector) =>
  session().execute(
    `const element = document.querySelector(arguments[0]);
     if (!element) return null;
     const { x, y, width, height } = element.getBoundingClientRect();
     return { x, y, width, height };`,
    [selector],
  );

async function window() {
  x ??= await XWindow.find(session());
  await x.focus();
  return x;
}

async function newTab() {
  const before = await count("[data-testid=tab]");
  await session().click("[data-testid=tab-new]");
  await session().until("a new tab", async () => (await count("[data-testid=tab]")) === before + 1);
}

describe("real keys in the window", () => {
  it("sends what the URL field holds when Ctrl+Enter follows the typing at once", async () => {
    const win = await window();
    for (let round = 1; round <= 6; round += 1) {
      await newTab();
      const start = `${base}/race/${round}/`;
      await session().type("[data-testid=request-url]", start);
      await session().until("the start of the address", async () => (await session().textOf("[data-testid=request-url]")) === start);
      // The last letters and the shortcut come as fast as X delivers them.
      win.type("abcdefghij", { delayMs: round % 2 === 0 ? 1 : 4, then: ["ctrl+Return"] });
      await session().until(`the send of round ${round}`, async () => targets.some((target) => target.startsWith(`/race/${round}/`)));
      const sent = targets.filter((target) => target.startsWith(`/race/${round}/`));
      assert.deepEqual(sent, [`/race/${round}/abcdefghij`], `round ${round}`);
      assert.equal(await session().textOf("[data-testid=request-url]"), `${start}abcdefghij`);
    }
  });

  it("saves the name just typed with Ctrl+S in the name field", async () => {
    const collection = await app.call("create_collection", { name: "Keys", data: null });
    const request = await app.call("create_request", { collectionId: collection.id, parentId: null, name: "Before", data: { method: "GET", url: `${base}/named` } });
    await session().reload();
    const row = await session().find("xpath", "//*[@data-testid='tree-row'][.//*[@data-testid='tree-name'][normalize-space()='Keys']]");
    await session().request("POST", `/element/${row}/click`, {});
    const requestRow = await session().find("xpath", "//*[@data-testid='tree-row'][.//*[@data-testid='tree-name'][normalize-space()='Before']]");
    await session().execute("arguments[0].dispatchEvent(new MouseEvent('dblclick', { bubbles: true }))", [{ "element-6066-11e4-a52e-4f735466cecf": requestRow }]);
    await session().until("the request's name field", async () => (await session().execute("return document.querySelector('[data-testid=request-name]')?.value")) === "Before");
    // A change of the address too, so that the save shows in the stored request.
    await session().type("[data-testid=request-url]", "/again");
    const win = await window();
    await win.click("[data-testid=request-name]");
    await session().until("the name field focused", async () => session().execute("return document.activeElement?.dataset.testid === 'request-name'"));
    win.key("ctrl+a");
    win.type("After", { then: ["ctrl+s"] });
    const saved = await session().until("the save", async () => {
      const stored = await app.call("get_request", { id: request.id });
      return stored.data.url.includes("again") ? stored : null;
    });
    assert.equal(saved.name, "After");
    // Nothing is left unsaved, before or after the field loses the focus.
    assert.equal(await session().execute("return document.querySelector('[data-testid=tab].active')?.dataset.dirty"), "false");
    await session().execute("document.activeElement.blur()");
    assert.equal(await session().execute("return document.querySelector('[data-testid=tab].active')?.dataset.dirty"), "false");
  });

  it("makes one environment on Enter in the new environment's name and opens no second prompt", async () => {
    await session().click("[data-testid=section-environments]");
    const environmentsNow = async () => (await app.call("load_workspace")).environments;
    const before = (await environmentsNow()).length;
    const win = await window();
    await win.click("[data-testid=environment-new]");
    await session().find("css selector", "[data-testid=prompt] input");
    win.key("ctrl+a");
    win.type("Staging", { then: ["Return"] });
    await session().until("the environment's tab", async () => (await session().execute("return document.querySelector('[data-testid=tab].active [data-testid=tab-name]')?.textContent")) === "Staging");
    assert.equal(await count("[data-testid=prompt]"), 0, "no second prompt");
    const environments = await environmentsNow();
    assert.deepEqual(environments.filter((environment) => environment.name === "Staging").length, 1);
    assert.equal(environments.length, before + 1);
  });

  it("keeps the bar's end and its height with many tabs, and the first tab stays in reach", async () => {
    await session().until("no dialog open", async () => (await count("[role=dialog]")) === 0);
    const sizes = async () => ({
      bar: (await rectOf(".tab-bar")).height,
      environment: await rectOf("[data-testid=environment-selector]"),
      scope: await rectOf("[data-testid=scope-toggle]"),
    });
    if ((await count("[data-testid=tab]")) === 0) await newTab();
    const alone = await sizes();
    while ((await count("[data-testid=tab]")) < 16) await newTab();
    const first = await session().execute("return document.querySelector('[data-testid=tab]').dataset.id");
    const crowded = await sizes();
    assert.equal(crowded.bar, alone.bar);
    for (const part of ["environment", "scope"]) {
      assert.equal(crowded[part].width, alone[part].width, part);
      assert.equal(crowded[part].height, alone[part].height, part);
    }
    const firstShown = () =>
      session().execute(
        `const strip = document.querySelector(".tab-strip").getBoundingClientRect();
         const tab = document.querySelector("[data-testid=tab]").getBoundingClientRect();
         return tab.left >= strip.left - 1 && tab.right <= strip.right + 1;`,
      );
    assert.equal(await firstShown(), false, "the newest tab is shown, the first has scrolled away");
    // The wheel over the strip brings it back; a real click there activates it.
    const win = await window();
    await win.moveTo(".tab-strip");
    await session().until("the first tab scrolled back", async () => {
      if (await firstShown()) return true;
      win.wheel("up", 3);
      return false;
    });
    await win.click("[data-testid=tab] .tab-method", 0);
    await session().until("the first tab active", async () => (await session().execute("return document.querySelector('[data-testid=tab].active')?.dataset.id")) === first);
  });

  it("reaches a tab scrolled out of the bar through the list of every tab", async () => {
    const first = await session().execute("return document.querySelector('[data-testid=tab]').dataset.id");
    await session().click("[data-testid=tab]:last-child");
    await session().until("the last tab active", async () => (await session().execute("return document.querySelector('[data-testid=tab].active')?.dataset.id")) !== first);
    const firstShown = () =>
      session().execute(
        `const strip = document.querySelector(".tab-strip").getBoundingClientRect();
         const tab = document.querySelector("[data-testid=tab]").getBoundingClientRect();
         return tab.left >= strip.left - 1 && tab.right <= strip.right + 1;`,
      );
    const win = await window();
    await win.moveTo(".tab-strip");
    await session().until("the first tab scrolled away", async () => {
      if (!(await firstShown())) return true;
      win.wheel("down", 3);
      return false;
    });
    await win.click("[data-testid=tab-list]");
    await session().find("css selector", "[role=menu] [role=menuitem]");
    assert.equal(await count("[role=menu] [role=menuitem]"), await count("[data-testid=tab]"), "one entry a tab");
    await win.click("[role=menu] [role=menuitem]", 0);
    await session().until("the first tab active", async () => (await session().execute("return document.querySelector('[data-testid=tab].active')?.dataset.id")) === first);
    await session().until("the first tab shown", firstShown);
  });
});
