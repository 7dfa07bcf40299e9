// The bridge and the window in the real executable, driven through WebKitWebDriver:
// member order and bytes that are not UTF-8 across the bridge, argument depth,
// the token that page script cannot read, the window that stays on the app's
// page, where WebKit keeps its data, and the remote inspector outside automation.
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { connect } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";
import { Driver, freePort } from "./webdriver.mjs";

const binary = process.env.LARKSPIRE_BINARY;
assert.ok(binary, "LARKSPIRE_BINARY names the executable");

const scratch = mkdtempSync(join(tmpdir(), "larkspire-bridge-"));
const dataDir = join(scratch, "data");
const xdgData = join(scratch, "xdg-data");
const xdgConfig = join(scratch, "xdg-config");
const xdgCache = join(scratch, "xdg-cache");
const opened = join(scratch, "opened.txt");
let driver;
let session;

// A stand-in for the system browser: it writes down every address it is given.
function installBrowser() {
  const applications = join(xdgData, "applications");
  mkdirSync(applications, { recursive: true });
  mkdirSync(xdgConfig, { recursive: true });
  const script = join(scratch, "browser.sh");
  writeFileSync(script, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${opened}'\n`);
  chmodSync(script, 0o755);
  writeFileSync(
    join(applications, "lk-test-browser.desktop"),
    `[Desktop Entry]\nType=Application\nName=Test browser\nExec=${script} %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n`,
  );
  const defaults = "[Default Applications]\nx-scheme-handler/http=lk-test-browser.desktop\nx-scheme-handler/https=lk-test-browser.desktop\n";
  writeFileSync(join(xdgConfig, "mimeapps.list"), defaults);
}

const environment = () => ({
  LARKSPIRE_DATA_DIR: dataDir,
  XDG_DATA_HOME: xdgData,
  XDG_CONFIG_HOME: xdgConfig,
  XDG_CACHE_HOME: xdgCache,
});

async function waitFor(condition, what, tries = 100) {
  for (let i = 0; i < tries; i++) {
    const value = await condition();
    if (value) return value;
    await sleep(100);
  }
  throw new Error(`gave up waiting for ${what}`);
}

const call = (command, args = {}) =>
  session.executeAsync(
    `try { done({ value: await window.larkspireCore.invoke(arguments[0], arguments[1]) }); }
     catch (error) { done({ error }); }`,
    [command, args],
  );

async function launch() {
  const started = await driver.session(binary, ["--automation"]);
  await started.element("[data-testid=app-root]");
  return started;
}

before(async () => {
  installBrowser();
  driver = await Driver.start(environment());
  session = await launch();
});

after(async () => {
  await session?.close().catch(() => {});
  await driver?.stop();
  rmSync(scratch, { recursive: true, force: true });
});

describe("answers and arguments as JSON text", () => {
  it("keeps the order of members both ways, the same on every call", async () => {
    const sent = { z: 1, a: 2, m: [{ y: 1, b: 2 }], é: { q: null, c: [3.5, "x"] } };
    const orders = await session.executeAsync(
      `const seen = [];
       for (let i = 0; i < 6; i++) {
         const info = await window.larkspireCore.invoke("app_info");
         const echoed = await window.larkspireCore.invoke("automation_echo", { value: arguments[0] });
         seen.push([Object.keys(info).join(), JSON.stringify(echoed)]);
       }
       done(seen);`,
      [sent],
    );
    for (const [infoKeys, echoed] of orders) {
      assert.equal(infoKeys, "version,dataDir,userAgent,backupDir");
      assert.equal(echoed, JSON.stringify(sent));
    }
  });

  it("answers stored bytes that are not UTF-8 as U+FFFD instead of crashing or answering null", async () => {
    // A cookie and a collection name as an older program or another tool may have stored them.
    await session.close();
    execFileSync("sqlite3", [
      join(dataDir, "larkspire.db"),
      `PRAGMA busy_timeout = 10000;
       INSERT INTO cookies (domain, path, name, value, created_at) VALUES ('example.com', '/', 'n', CAST(X'436166E9' AS TEXT), 0);
       INSERT INTO collections (id, name, sort, data, created_at, updated_at) VALUES ('c-bytes', CAST(X'436166E9' AS TEXT), 0, '{}', 0, 0);`,
    ]);
    session = await launch();
    for (let i = 0; i < 2; i++) {
      const listed = await call("cookies_list");
      assert.equal(listed.value?.find((cookie) => cookie.name === "n")?.value, "Caf\ufffd", JSON.stringify(listed));
    }
    const workspace = await call("load_workspace");
    assert.deepEqual(workspace.value?.collections?.map((collection) => collection.name), ["Caf\ufffd"]);
    assert.equal((await call("app_info")).value.version, "0.8.1");
  });

  it("counts nesting from the arguments and answers every call, however deep", async () => {
    const answers = await session.executeAsync(
      `const nest = (levels) => { let value = 0; for (let i = 0; i < levels; i++) value = [value]; return value; };
       const answers = [];
       for (const levels of [127, 128, 100000]) {
         try { await window.larkspireCore.invoke("automation_echo", { value: nest(levels) }); answers.push("ok"); }
         catch (error) { answers.push(String(error)); }
       }
       for (const lone of ["a\\ud800b", "\\udc00"]) {
         try { await window.larkspireCore.invoke("automation_echo", { value: lone }); answers.push("ok"); }
         catch (error) { answers.push(String(error)); }
       }
       done(answers);`,
    );
    assert.equal(answers[0], "ok");
    for (const refused of answers.slice(1)) assert.match(refused, /^invalid args for command `automation_echo`: /);
  });

  it("gives a bytes answer once, and not after a reload", async () => {
    const fetchTwice = `const envelope = JSON.parse(await window.__LARKSPIRE_IPC__.invoke("automation_bytes", '{"size":16}'));
       const first = await fetch(envelope.bytes);
       const second = await fetch(envelope.bytes);
       done({ first: first.status, length: (await first.arrayBuffer()).byteLength, second: second.status });`;
    assert.deepEqual(await session.executeAsync(fetchTwice), { first: 200, length: 16, second: 404 });
    const kept = await session.executeAsync(
      `const envelope = JSON.parse(await window.__LARKSPIRE_IPC__.invoke("automation_bytes", '{"size":16}'));
       done(envelope.bytes);`,
    );
    await session.execute("location.reload()");
    await session.element("[data-testid=app-root]");
    const afterReload = await session.executeAsync(`done((await fetch(arguments[0])).status);`, [kept]);
    assert.equal(afterReload, 404);
  });
});

describe("the token", () => {
  it("cannot be read by page script that wraps the message handler, and calls still work", async () => {
    const seen = await session.executeAsync(
      `const handler = window.webkit.messageHandlers.larkspire;
       const original = handler.postMessage;
       const captured = [];
       handler.postMessage = function (message) { captured.push(String(message)); return original.call(this, message); };
       const applied = Reflect.apply;
       Reflect.apply = function (...args) { captured.push(String(args[2])); return applied(...args); };
       const version = (await window.larkspireCore.appInfo()).version;
       Reflect.apply = applied;
       delete handler.postMessage;
       const guessed = await original.call(handler, "0".repeat(64) + "\\napp_info\\n{}");
       done({ version, captured, guessed, global: Object.keys(window.__LARKSPIRE_IPC__).sort() });`,
    );
    assert.equal(seen.version, "0.8.1");
    assert.deepEqual(seen.captured, []);
    assert.equal(seen.guessed, '{"ok":false,"error":"Refused: only Larkspire\'s own page may call the core"}');
    assert.deepEqual(seen.global, ["automation", "connect", "deliver", "invoke"]);
  });

  it("is a new one after every page load, and the new page's calls are answered", async () => {
    for (let load = 0; load < 2; load++) {
      await session.reload();
      assert.equal((await call("app_info")).value.version, "0.8.1");
    }
  });
});

describe("the window stays on the app's page", () => {
  // A call answered after the navigation was asked for: its decision came first.
  const stays = async () => {
    assert.equal((await call("app_info")).value.version, "0.8.1");
    assert.equal(await session.execute("return location.href"), "larkspire://localhost/index.html");
  };

  it("refuses navigations away from it, from the page and from outside", async () => {
    await session.execute(`location.href = "https://example.invalid/away";`);
    await stays();
    const kept = await call("visualization_page", { html: "<p>elsewhere</p>" });
    await session.request("POST", "/url", { url: `lkviz://localhost/${kept.value}` });
    await stays();
    await session.request("POST", "/url", { url: "about:blank" }).catch(() => {});
    await session.request("POST", "/url", { url: "larkspire://localhost/index.html" });
    await session.element("[data-testid=app-root]");
    await stays();
  });

  it("opens a link the user clicks in the system browser", async () => {
    await session.execute(
      `const link = document.createElement("a");
       link.id = "outside-link";
       link.href = "https://example.invalid/docs?q=1";
       link.textContent = "docs";
       document.body.prepend(link);`,
    );
    const link = await session.element("#outside-link");
    await session.request("POST", `/element/${link}/click`, {});
    await waitFor(() => existsSync(opened) && readFileSync(opened, "utf8").includes("example.invalid"), "the browser");
    assert.equal(readFileSync(opened, "utf8"), "https://example.invalid/docs?q=1\n");
    await session.execute(`document.getElementById("outside-link").remove();`);
    await stays();
  });

  it("posts no form out", async () => {
    const violations = await session.executeAsync(
      `const refused = new Promise((resolve) =>
         document.addEventListener("securitypolicyviolation", (e) => resolve([e.effectiveDirective]), { once: true }));
       const form = document.createElement("form");
       form.method = "post";
       form.action = "https://example.invalid/collect";
       document.body.appendChild(form);
       form.submit();
       const seen = await refused;
       form.remove();
       done(seen);`,
    );
    assert.deepEqual(violations, ["form-action"]);
    await stays();
  });
});

describe("WebKit's data", () => {
  it("is kept under the data directory, private to the user, and nowhere else", async () => {
    await session.execute(`localStorage.setItem("lk-theme", "dark");`);
    // Local storage reaches the disk at the latest when the program ends.
    await session.close();
    session = undefined;
    const base = join(dataDir, "WebKit");
    await waitFor(() => existsSync(join(base, "data")) && readdirSync(join(base, "data")).length > 0, "local storage");
    for (const folder of [base, join(base, "data"), join(base, "cache")]) {
      assert.equal(statSync(folder).mode & 0o777, 0o700, folder);
    }
    // WebKit's own places: the program's name, or its own, in the user's data and cache folders.
    const elsewhere = [xdgData, xdgCache].flatMap((root) =>
      existsSync(root) ? readdirSync(root).filter((name) => /larkspire|webkit/i.test(name)) : [],
    );
    assert.deepEqual(elsewhere, []);
    // And the page reads it back on the next start.
    session = await launch();
    assert.equal(await session.execute(`return localStorage.getItem("lk-theme");`), "dark");
  });
});

describe("the remote inspector", () => {
  it("cannot be reached outside automation even when asked for by the environment", async () => {
    const port = await freePort();
    const child = spawn(binary, [], {
      env: { ...process.env, ...environment(), LARKSPIRE_DATA_DIR: join(scratch, "plain"), WEBKIT_INSPECTOR_HTTP_SERVER: `127.0.0.1:${port}` },
      stdio: "ignore",
    });
    try {
      // The web process runs once the window has its page.
      await waitFor(() => webProcessOf(child.pid), "the web process", 200);
      const reachable = await new Promise((resolve) => {
        const socket = connect(port, "127.0.0.1");
        socket.once("connect", () => { socket.destroy(); resolve(true); });
        socket.once("error", () => resolve(false));
      });
      assert.equal(reachable, false);
    } finally {
      child.kill();
      await new Promise((resolve) => (child.exitCode !== null ? resolve() : child.once("exit", resolve)));
    }
  });
});

// A child process of `pid` that is WebKit's web process.
function webProcessOf(pid) {
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      const parent = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      if (parent === pid && stat.includes("WebKitWebProces")) return Number(entry);
    } catch {
      // gone meanwhile
    }
  }
  return null;
}
