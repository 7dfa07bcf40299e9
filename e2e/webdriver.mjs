// A small WebDriver client over fetch, and the WebKitWebDriver process it talks to.
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";

export const keys = { enter: "\uE007", control: "\uE009", escape: "\uE00C" };

// Polls the condition until it gives a value; on a timeout the window's picture
// goes to `shot` (a file name in the e2e output folder) when a session is given.
export async function until(what, condition, { timeoutMs = 20000, session = null, shot = "timeout.png" } = {}) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await condition();
    if (value) return value;
    if (Date.now() > end) {
      if (session) writeFileSync(join(process.env.LARKSPIRE_E2E_OUT ?? "/tmp", shot), await session.screenshot().catch(() => Buffer.alloc(0)));
      throw new Error(`timed out waiting for ${what}`);
    }
    await sleep(100);
  }
}

export async function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.unref();
    server.on("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

export class Driver {
  static async start(env) {
    const port = await freePort();
    const child = spawn("WebKitWebDriver", [`--port=${port}`, "--host=127.0.0.1"], {
      env: { ...process.env, ...env },
      stdio: ["ignore", "ignore", "inherit"],
    });
    const driver = new Driver(child, `http://127.0.0.1:${port}`);
    for (let i = 0; i < 100; i++) {
      try {
        const status = await driver.request("GET", "/status");
        if (status.ready !== false) return driver;
      } catch {
        // not listening yet
      }
      await sleep(100);
    }
    child.kill();
    throw new Error("WebKitWebDriver did not start");
  }

  constructor(child, base) {
    this.child = child;
    this.base = base;
  }

  async request(method, path, body) {
    const response = await fetch(this.base + path, {
      method,
      headers: body === undefined ? {} : { "content-type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const answer = await response.json();
    if (!response.ok) throw new Error(`${method} ${path}: ${JSON.stringify(answer.value ?? answer)}`);
    return answer.value;
  }

  // A session on the program, once its page is drawn.
  async launch(binary, { shot } = {}) {
    const session = await this.session(binary, ["--automation"]);
    session.shot = shot ?? "timeout.png";
    await session.element("[data-testid=app-root]");
    return session;
  }

  async session(binary, args) {
    const created = await this.request("POST", "/session", {
      capabilities: { alwaysMatch: { "webkitgtk:browserOptions": { binary, args } } },
    });
    return new Session(this, created.sessionId);
  }

  async stop() {
    this.child.kill();
    await new Promise((resolve) => (this.child.exitCode !== null ? resolve() : this.child.once("exit", resolve)));
  }
}

export class Session {
  constructor(driver, id) {
    this.driver = driver;
    this.id = id;
  }

  request(method, path, body) {
    return this.driver.request(method, `/session/${this.id}${path}`, body);
  }

  // Waits for an element by CSS selector and answers its id.
  async element(selector, timeoutMs = 15000) {
    const until = Date.now() + timeoutMs;
    for (;;) {
      try {
        const found = await this.request("POST", "/element", { using: "css selector", value: selector });
        return Object.values(found)[0];
      } catch (error) {
        if (Date.now() > until) throw error;
        await sleep(100);
      }
    }
  }

  async text(selector) {
    const element = await this.element(selector);
    return this.request("GET", `/element/${element}/text`);
  }

  // Runs an async function body in the page; `done(value)` ends it.
  executeAsync(body, args = []) {
    const script = `const done = arguments[arguments.length - 1];
      (async () => { ${body} })().catch((error) => done({ thrown: String(error && error.message || error) }));`;
    return this.request("POST", "/execute/async", { script, args });
  }

  // Calls a core command through the page's api: its value, or a thrown error.
  async invoke(command, args = {}) {
    const answer = await this.executeAsync(
      `try { done({ value: await window.larkspireCore.invoke(arguments[0], arguments[1]) }); }
       catch (error) { done({ error: String(error) }); }`,
      [command, args],
    );
    if ("error" in answer) throw new Error(`${command}: ${answer.error}`);
    return answer.value;
  }

  // Waits until the element's text matches the pattern and answers the text.
  async textMatching(selector, pattern, timeoutMs = 15000) {
    const until = Date.now() + timeoutMs;
    for (;;) {
      const text = await this.execute(`return document.querySelector(arguments[0])?.textContent ?? null;`, [selector]);
      if (text !== null && pattern.test(text)) return text;
      if (Date.now() > until) throw new Error(`${selector} reads ${JSON.stringify(text)}, not ${pattern}`);
      await sleep(100);
    }
  }

  // Polls with this session's picture taken on a timeout.
  until(what, condition, timeoutMs = 20000) {
    return until(what, condition, { timeoutMs, session: this, shot: this.shot });
  }

  // Waits for an element found by `using` ("css selector", "xpath") and answers its id.
  find(using, value) {
    return this.until(value, async () => {
      try {
        return Object.values(await this.request("POST", "/element", { using, value }))[0];
      } catch {
        return null;
      }
    });
  }

  async click(selector) {
    return this.request("POST", `/element/${await this.find("css selector", selector)}/click`, {});
  }

  async type(selector, text) {
    return this.request("POST", `/element/${await this.find("css selector", selector)}/value`, { text });
  }

  async clear(selector) {
    return this.request("POST", `/element/${await this.find("css selector", selector)}/clear`, {});
  }

  textOf(selector) {
    return this.execute("return document.querySelector(arguments[0])?.textContent ?? null", [selector]);
  }

  // Waits until the element's text matches; answers the text.
  textIs(selector, pattern) {
    return this.until(`${selector} ~ ${pattern}`, async () => {
      const text = await this.textOf(selector);
      return text !== null && pattern.test(text) ? text : null;
    });
  }

  pressWithControl(key) {
    const actions = [
      { type: "keyDown", value: keys.control },
      { type: "keyDown", value: key },
      { type: "keyUp", value: key },
      { type: "keyUp", value: keys.control },
    ];
    return this.request("POST", "/actions", { actions: [{ type: "key", id: "keyboard", actions }] });
  }

  // Reloads the page and waits for the new one, not the old one still showing, and its bridge to the core.
  async reload() {
    await this.execute("window.beforeReload = true; location.reload()");
    await this.until("the reloaded page", async () =>
      this.execute("return !window.beforeReload && Boolean(window.larkspireCore?.invoke) && Boolean(document.querySelector('[data-testid=app-root]'))").catch(() => false),
    );
  }

  execute(body, args = []) {
    return this.request("POST", "/execute/sync", { script: body, args });
  }

  switchToFrame(id) {
    return this.request("POST", "/frame", { id });
  }

  switchToTop() {
    return this.request("POST", "/frame", { id: null });
  }

  async screenshot() {
    return Buffer.from(await this.request("GET", "/screenshot"), "base64");
  }

  close() {
    return this.driver.request("DELETE", `/session/${this.id}`);
  }
}

// The window of a test file: before its tests the driver starts and the program opens on
// a data folder of its own; after them the window closes, the driver stops and the data
// folder and `filesDir` (for the test's own files) are removed. `app.session` is the
// window's session; `relaunch()` opens the program again on the same data once the
// session is closed. A file's top-level hooks run beside these, not after them: the
// session is there for the tests, not for the file's own `before`.
export function useWindow(name) {
  const binary = process.env.LARKSPIRE_BINARY;
  if (!binary) throw new Error("LARKSPIRE_BINARY names the executable");
  const app = {
    dataDir: mkdtempSync(join(tmpdir(), `larkspire-${name}-`)),
    filesDir: mkdtempSync(join(tmpdir(), `larkspire-${name}-files-`)),
    driver: null,
    session: null,
    async relaunch() {
      app.session = await app.driver.launch(binary, { shot: `${name}-timeout.png` });
      return app.session;
    },
    // A core command through the page, and a native menu choice as the menu sends it.
    call: (command, args = {}) => app.session.invoke(command, args),
    menu: (id) => app.call("automation_emit", { event: "menu", payload: id }),
  };
  before(async () => {
    app.driver = await Driver.start({ LARKSPIRE_DATA_DIR: app.dataDir });
    await app.relaunch();
  });
  after(async () => {
    await app.session?.close().catch(() => {});
    await app.driver?.stop();
    for (const folder of [app.dataDir, app.filesDir]) rmSync(folder, { recursive: true, force: true });
  });
  return app;
}
