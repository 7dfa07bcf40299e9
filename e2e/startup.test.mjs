// Start-up failures of the real executable, without a WebDriver session.
import assert from "node:assert/strict";
import { execFileSync, spawn, spawnSync } from "node:child_process";
import { closeSync, mkdirSync, mkdtempSync, openSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, it } from "node:test";

const binary = process.env.LARKSPIRE_BINARY;
const scratch = mkdtempSync(join(tmpdir(), "larkspire-start-"));
after(() => rmSync(scratch, { recursive: true, force: true }));

// The names of the top-level windows on the display.
function windowNames() {
  return execFileSync("xwininfo", ["-root", "-children"], { encoding: "utf8" });
}

// Starts the program, waits until it has printed its failure and shown it in a
// message box titled "Larkspire cannot start", then closes it. Answers what it printed.
async function failedStart(env) {
  const child = spawn(binary, [], { env: { ...process.env, ...env }, stdio: ["ignore", "ignore", "pipe"] });
  let stderr = "";
  child.stderr.on("data", (chunk) => (stderr += chunk));
  const ended = new Promise((resolve) => child.on("exit", resolve));
  let shown = false;
  while (!shown && child.exitCode === null) {
    shown = /"Larkspire cannot start"/.test(windowNames());
    if (!shown) await new Promise((resolve) => setTimeout(resolve, 100));
  }
  child.kill("SIGTERM");
  await ended;
  return { stderr, shown };
}

it("shows the start-up hook's failure in a message box and on stderr when the data directory cannot be made", async () => {
  const file = join(scratch, "a-file");
  writeFileSync(file, "not a folder");
  const run = await failedStart({ LARKSPIRE_DATA_DIR: join(file, "inside") });
  assert.ok(run.shown, "a message box was shown");
  assert.match(run.stderr, /^Failed to setup app: error encountered during setup hook: /m);
});

it("says clearly that the data is in use when another program holds the data directory", async () => {
  const data = join(scratch, "held");
  mkdirSync(data);
  const lockFile = join(data, "larkspire.lock");
  closeSync(openSync(lockFile, "w", 0o600));
  // flock(1) holds the same lock a running program holds.
  const holder = spawn("flock", ["--exclusive", lockFile, "sleep", "600"], { stdio: "ignore" });
  while (spawnSync("flock", ["--nonblock", lockFile, "true"]).status === 0)
    await new Promise((resolve) => setTimeout(resolve, 50));
  try {
    const run = await failedStart({ LARKSPIRE_DATA_DIR: data });
    assert.ok(run.shown, "a message box was shown");
    assert.match(run.stderr, /is in use by another Larkspire window/);
  } finally {
    holder.kill("SIGTERM");
  }
});

it("ends with the text for an application that cannot be built when there is no display", () => {
  const env = { ...process.env, LARKSPIRE_DATA_DIR: join(scratch, "data") };
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;
  const run = spawnSync(binary, [], { env, encoding: "utf8", timeout: 30000 });
  assert.equal(run.status, 1, run.stderr);
  assert.match(run.stderr, /^error while running Larkspire: /m);
});
