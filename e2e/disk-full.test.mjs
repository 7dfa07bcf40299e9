// The program on a data folder whose disk is full (a small tmpfs, mounted as
// root): a send still gets its answer, and the user is told that its history
// was not kept.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { closeSync, mkdtempSync, openSync, rmSync, writeSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, it } from "node:test";
import { Driver } from "./webdriver.mjs";
import { serveOnLoopback, stopServer } from "./loopback.mjs";

const binary = process.env.LARKSPIRE_BINARY;
const root = process.getuid?.() === 0;
const dataDir = mkdtempSync(join(tmpdir(), "larkspire-full-"));
let mounted = false;
let server;
let driver;
let session;

// Every free byte of the disk goes into one file.
function fillDisk(folder) {
  const fd = openSync(join(folder, "filler"), "a");
  try {
    for (const size of [1 << 16, 1]) {
      const block = Buffer.alloc(size, 0x66);
      for (;;) {
        try {
          writeSync(fd, block);
        } catch {
          break;
        }
      }
    }
  } finally {
    closeSync(fd);
  }
}

before(async () => {
  if (!root) return;
  execFileSync("mount", ["-t", "tmpfs", "-o", "size=48m,mode=0700", "tmpfs", dataDir]);
  mounted = true;
  ({ server } = await serveOnLoopback((request, response) => response.end("a".repeat(200_000))));
  driver = await Driver.start({ LARKSPIRE_DATA_DIR: dataDir });
});

after(async () => {
  await session?.close().catch(() => {});
  await driver?.stop();
  if (server) stopServer(server);
  if (mounted) execFileSync("umount", ["-l", dataDir]);
  rmSync(dataDir, { recursive: true, force: true });
});

it("tells that a send on a full disk was not kept in history", { skip: !root && "mounting a tmpfs needs root" }, async () => {
  session = await driver.launch(binary, { shot: "disk-full-timeout.png" });
  fillDisk(dataDir);
  const click = (selector) => session.execute("document.querySelector(arguments[0]).click();", [selector]);
  await click("[data-testid=tab-new]");
  await session.type("[data-testid=request-url]", `http://127.0.0.1:${server.address().port}/big`);
  await click("[data-testid=request-send]");
  await session.textIs("[data-testid=response-status]", /200/);
  const told = await session.textIs("[data-testid=toast]:last-child", /Sent, but not kept in history/);
  assert.match(told, /database or disk is full/);
  assert.deepEqual(await session.invoke("history_list", { limit: 10, before: null }), []);
});
