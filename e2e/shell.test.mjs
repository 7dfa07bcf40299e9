// The real executable in a real window, driven through WebKitWebDriver: the
// first screen, commands, events, channels and bytes through the bridge, the
// refusal of calls from a frame and of shell commands the page is not granted,
// and the window state and zoom across restarts.
import assert from "node:assert/strict";
import { mkdtempSync, readFileSync, rmSync, writeFileSync, existsSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { execFileSync } from "node:child_process";
import { after, before, describe, it } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";
import { Driver, until } from "./webdriver.mjs";

const binary = process.env.LARKSPIRE_BINARY;
const out = process.env.LARKSPIRE_E2E_OUT ?? tmpdir();
assert.ok(binary, "LARKSPIRE_BINARY names the executable");

const dataDir = mkdtempSync(join(tmpdir(), "larkspire-e2e-"));
const stateFile = join(dataDir, ".window-state.json");
let driver;

async function launch() {
  const session = await driver.session(binary, ["--automation"]);
  await session.element("[data-testid=app-root]");
  return session;
}

// Closing the session closes the window; the state file is written as it closes.
async function closeAndWaitForState(session, previous) {
  await session.close();
  for (let i = 0; i < 50; i++) {
    if (existsSync(stateFile) && readFileSync(stateFile, "utf8") !== previous) return;
    await sleep(100);
  }
}

const call = (session, command, args = {}) =>
  session.executeAsync(
    `try { done({ value: await window.larkspireCore.invoke(arguments[0], arguments[1]) }); }
     catch (error) { done({ error }); }`,
    [command, args],
  );

before(async () => {
  driver = await Driver.start({ LARKSPIRE_DATA_DIR: dataDir });
});

after(async () => {
  await driver?.stop();
  rmSync(dataDir, { recursive: true, force: true });
});

describe("the first run", () => {
  let session;
  before(async () => {
    session = await launch();
  });

  it("starts the page on the desktop bridge and answers app_info through it", async () => {
    await session.element("html.is-desktop [data-testid=app-root]");
    writeFileSync(join(out, "first-screen.png"), await session.screenshot());
    // The whole display too: the window with its menu bar.
    execFileSync("import", ["-window", "root", join(out, "window.png")]);
    const info = await call(session, "app_info");
    assert.deepEqual(info.value, {
      version: "0.8.1",
      dataDir,
      userAgent: "Larkspire/0.8.1",
      backupDir: join(dataDir, "Backups"),
    });
  });

  it("rejects an unknown command and a bad argument with the dispatcher's texts", async () => {
    assert.deepEqual(await call(session, "no_such_command"), { error: "Command no_such_command not found" });
    const bad = await call(session, "automation_stream", { count: "many" });
    assert.match(bad.error, /^invalid args `count` for command `automation_stream`/);
  });

  it("delivers an event emitted by the core to the page", async () => {
    const payload = { text: "héllo \u2028 </script>", n: 42, nested: [true, null] };
    const seen = await session.executeAsync(
      `const stop = await window.larkspireCore.listen("e2e-ping", (p) => { stop(); done(p); });
       await window.larkspireCore.invoke("automation_emit", { event: "e2e-ping", payload: arguments[0] });`,
      [payload],
    );
    assert.deepEqual(seen, payload);
  });

  it("delivers a call's channel messages in order, once each", async () => {
    const result = await session.executeAsync(
      `const got = [];
       const channel = window.larkspireCore.channel((m) => got.push(m.index));
       const sent = await window.larkspireCore.invoke("automation_stream", { count: 300, onEvent: channel });
       // Deliveries keep their order: once a later call's message is here, every earlier one is.
       await new Promise((resolve) => {
         const marker = window.larkspireCore.channel(resolve);
         window.larkspireCore.invoke("automation_stream", { count: 1, onEvent: marker });
       });
       done({ sent, got });`,
    );
    assert.equal(result.sent, 300);
    assert.deepEqual(result.got, Array.from({ length: 300 }, (_, i) => i));
  });

  it("answers a bytes command with an array buffer fetched from the command endpoint", async () => {
    const result = await session.executeAsync(
      `const body = await window.larkspireCore.invoke("automation_bytes", { size: 1000 });
       const bytes = new Uint8Array(body);
       done({ isBuffer: body instanceof ArrayBuffer, length: bytes.length, first: [...bytes.slice(0, 4)], at999: bytes[999] });`,
    );
    assert.deepEqual(result, { isBuffer: true, length: 1000, first: [0, 1, 2, 3], at999: 999 % 256 });
  });

  it("refuses the shell commands the page is not granted and runs the granted ones", async () => {
    for (const command of [
      "plugin:clipboard-manager|write_text",
      "plugin:clipboard-manager|read_text",
      "plugin:updater|check",
      "plugin:window|set_size",
      "plugin:window|set_position",
      "plugin:webview|create_webview_window",
      "plugin:window|toggle_maximize",
      "plugin:dialog|message",
    ]) {
      const answer = await call(session, command, {});
      assert.equal(answer.error, `${command} not allowed: the page's permissions do not grant it`);
    }
    assert.deepEqual(await call(session, "plugin:webview|set_zoom", { factor: 1.25 }), { value: null });
    assert.equal((await call(session, "automation_window")).value.zoom, 1.25);
    assert.deepEqual(await call(session, "plugin:webview|set_zoom", { factor: 1 }), { value: null });
  });

  it("puts the core's text on the system clipboard", async () => {
    const text = "report ✓ line 1\nline 2";
    assert.deepEqual(await call(session, "automation_copy", { text }), { value: null });
    await until("the clipboard holds the copied text", async () => (await call(session, "automation_window")).value.clipboard === text);
  });

  it("refuses a call from a frame", async () => {
    await session.executeAsync(
      `const frame = document.createElement("iframe");
       frame.id = "probe";
       frame.addEventListener("load", () => done(), { once: true });
       frame.src = "/index.html";
       document.body.appendChild(frame);`,
    );
    await session.switchToFrame(0);
    const inFrame = await session.executeAsync(
      `const handlers = window.webkit && window.webkit.messageHandlers;
       const handler = handlers && handlers.larkspire;
       const attempts = [];
       if (handler) {
         for (const message of [
           { command: "app_info", args: {} },
           "0".repeat(64) + "\\napp_info\\n{}",
           "\\nkv_set\\n" + JSON.stringify({ key: "settings", value: "{}" }),
         ]) attempts.push(JSON.parse(await handler.postMessage(message)));
       }
       done({ bridge: typeof window.__LARKSPIRE_IPC__, handler: Boolean(handler), attempts });`,
    );
    await session.switchToTop();
    await session.execute(`document.getElementById("probe").remove();`);
    assert.equal(inFrame.bridge, "undefined", "the page global is injected into the top frame only");
    assert.equal(inFrame.handler, true);
    assert.equal(inFrame.attempts.length, 3);
    for (const answer of inFrame.attempts) {
      assert.deepEqual(answer, { ok: false, error: "Refused: only Larkspire's own page may call the core" });
    }
    // The top page still works.
    assert.equal((await call(session, "app_info")).value.version, "0.8.1");
  });

  it("frames a visualization page the core keeps, and tells a missing one", async () => {
    const kept = await call(session, "visualization_page", { html: "<p id='viz'>Kept by the core</p>" });
    assert.match(kept.value, /^[0-9a-f]{32}$/);
    for (const [id, expected] of [
      [kept.value, "Kept by the core"],
      ["0".repeat(32), "This visualization is no longer kept."],
    ]) {
      await session.executeAsync(
        `document.getElementById("viz-frame")?.remove();
         const frame = document.createElement("iframe");
         frame.id = "viz-frame";
         frame.addEventListener("load", () => done(), { once: true });
         frame.src = "lkviz://localhost/" + arguments[0];
         document.body.appendChild(frame);`,
        [id],
      );
      await session.switchToFrame(0);
      const text = await session.execute("return document.body.innerText.trim();");
      // A kept page is the user's HTML: it cannot call the core either.
      const call = await session.executeAsync(
        `const handler = window.webkit?.messageHandlers?.larkspire;
         done(handler ? JSON.parse(await handler.postMessage("\\napp_info\\n{}")) : "no handler");`,
      );
      await session.switchToTop();
      assert.equal(text, expected);
      assert.ok(
        call === "no handler" || call.error === "Refused: only Larkspire's own page may call the core",
        JSON.stringify(call),
      );
    }
    await session.execute(`document.getElementById("viz-frame").remove();`);
  });

  it("applies the page's content security policy", async () => {
    const result = await session.executeAsync(
      `const violations = [];
       const expected = ["connect-src", "frame-src", "script-src"];
       const allSeen = new Promise((resolve) =>
         document.addEventListener("securitypolicyviolation", (e) => {
           violations.push(e.effectiveDirective);
           if (expected.every((d) => violations.some((v) => v.replace(/-elem$/, "") === d))) resolve();
         }),
       );
       const s = document.createElement("script");
       s.textContent = "window.__inlineRan = true";
       document.head.appendChild(s);
       try { await fetch("http://127.0.0.1:9/"); } catch { }
       const frame = document.createElement("iframe");
       frame.src = "https://example.invalid/";
       document.body.appendChild(frame);
       await allSeen;
       frame.remove();
       done({ inline: window.__inlineRan === true, violations: [...new Set(violations)].sort() });`,
    );
    assert.equal(result.inline, false);
    assert.deepEqual(
      result.violations.map((d) => d.replace(/-elem$/, "")),
      ["connect-src", "frame-src", "script-src"],
    );
  });

  it("keeps the window's size and position when it closes", async () => {
    const shown = (await call(session, "automation_window")).value;
    assert.deepEqual([shown.width, shown.height], [1360, 860]);
    // A zoom for the next start, as the page's settings keep it.
    await call(session, "kv_set", { key: "settings", value: JSON.stringify({ zoom: 1.5, language: "en" }) });
    await closeAndWaitForState(session, undefined);
    const kept = JSON.parse(readFileSync(stateFile, "utf8")).main;
    assert.equal(kept.width, 1360);
    assert.equal(kept.height, 860);
    assert.equal(kept.maximized, false);
    assert.equal(kept.fullscreen, false);
    assert.equal(kept.decorated, true);
    assert.equal(kept.visible, true);
  });
});

describe("a restart", () => {
  it("restores the kept size and position and applies the saved zoom", async () => {
    const state = JSON.parse(readFileSync(stateFile, "utf8"));
    Object.assign(state.main, { width: 1100, height: 700, x: 60, y: 40 });
    const written = JSON.stringify(state);
    writeFileSync(stateFile, written);

    const session = await launch();
    const shown = (await call(session, "automation_window")).value;
    assert.deepEqual(
      { width: shown.width, height: shown.height, x: shown.x, y: shown.y, zoom: shown.zoom },
      { width: 1100, height: 700, x: 60, y: 40, zoom: 1.5 },
    );
    await closeAndWaitForState(session, written);
    const kept = JSON.parse(readFileSync(stateFile, "utf8")).main;
    assert.deepEqual([kept.width, kept.height, kept.x, kept.y], [1100, 700, 60, 40]);
  });

  it("never goes below the minimum size, keeps the window on screen and leaves a zoom outside 0.5 to 2 alone", async () => {
    const state = JSON.parse(readFileSync(stateFile, "utf8"));
    Object.assign(state.main, { width: 300, height: 200, x: 5000, y: 4000 });
    const written = JSON.stringify(state);
    writeFileSync(stateFile, written);
    const first = await launch();
    await call(first, "kv_set", { key: "settings", value: JSON.stringify({ zoom: 2.01 }) });
    const shown = (await call(first, "automation_window")).value;
    assert.deepEqual([shown.width, shown.height], [960, 600]);
    assert.ok(shown.x < 1360 && shown.y < 860, JSON.stringify(shown));
    await closeAndWaitForState(first, written);

    const second = await launch();
    assert.equal((await call(second, "automation_window")).value.zoom, 1);
    await second.close();
  });
});
