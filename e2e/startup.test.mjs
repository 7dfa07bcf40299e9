// Start-up failures of the real executable, without a WebDriver session.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, it } from "node:test";

const binary = process.env.LARKSPIRE_BINARY;
const scratch = mkdtempSync(join(tmpdir(), "larkspire-start-"));
after(() => rmSync(scratch, { recursive: true, force: true }));

it("ends with the start-up hook's failure text when the data directory cannot be made", () => {
  const file = join(scratch, "a-file");
  writeFileSync(file, "not a folder");
  const run = spawnSync(binary, [], {
    env: { ...process.env, LARKSPIRE_DATA_DIR: join(file, "inside") },
    encoding: "utf8",
    timeout: 30000,
  });
  assert.equal(run.status, 1, run.stderr);
  assert.match(run.stderr, /^Failed to setup app: error encountered during setup hook: /m);
});

it("ends with the text for an application that cannot be built when there is no display", () => {
  const env = { ...process.env, LARKSPIRE_DATA_DIR: join(scratch, "data") };
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;
  const run = spawnSync(binary, [], { env, encoding: "utf8", timeout: 30000 });
  assert.equal(run.status, 1, run.stderr);
  assert.match(run.stderr, /^error while running Larkspire: /m);
});
