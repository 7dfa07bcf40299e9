// Start-up failures of the real executable, without a WebDriver session.
import assert from "node:assert/strict";
import { execFileSync, spawn, spawnSync } from "node:child_process";
import { closeSync, existsSync, mkdirSync, mkdtempSync, openSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, it } from "node:test";
import { Driver, until } from "./webdriver.mjs";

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

// The failure box's ways out, taken with real keys through the X server.
const xdotool = (...args) => execFileSync("xdotool", args, { encoding: "utf8" }).trim();
const english = { LANGUAGE: "", LC_ALL: "", LC_MESSAGES: "", LANG: "C.UTF-8" };

// A top-level window by its exact title (xwininfo reads UTF-8 titles), as a number.
function windowId(title) {
  const line = windowNames()
    .split("\n")
    .find((row) => row.includes(` "${title}": `));
  return line ? Number(line.trim().split(" ")[0]) : null;
}

async function focusWindow(title) {
  const id = await until(`the window "${title}"`, async () => windowId(title), { timeoutMs: 30_000 });
  xdotool("windowfocus", String(id));
  await until(`the focus on "${title}"`, async () => Number(xdotool("getwindowfocus")) === id);
  return id;
}

// A start on a data folder whose database file is only bytes of "x".
function damagedStart(data, env = english) {
  mkdirSync(data, { recursive: true });
  writeFileSync(join(data, "larkspire.db"), "x".repeat(4096));
  const child = spawn(binary, [], { env: { ...process.env, ...env, LARKSPIRE_DATA_DIR: data }, stdio: ["ignore", "ignore", "pipe"] });
  const run = { child, stderr: "", ended: new Promise((resolve) => child.on("exit", resolve)) };
  child.stderr.on("data", (chunk) => (run.stderr += chunk));
  return run;
}

// Types a path into a GTK file chooser's location and presses the accept key
// until the chooser goes (a press during the entry's completion can be lost).
async function choosePath(title, path, acceptKey) {
  await focusWindow(title);
  xdotool("key", "ctrl+l");
  xdotool("type", "--delay", "10", path);
  const gone = async () => windowId(title) === null;
  await until(`the chooser "${title}" to take ${path}`, async () => {
    if (await gone()) return true;
    xdotool("key", acceptKey);
    return until(`the chooser "${title}" to close`, gone, { timeoutMs: 500 }).catch(() => false);
  });
}

it("names the damaged file in plain words and starts on another data folder chosen in the box", async () => {
  const data = join(scratch, "damaged");
  const other = join(scratch, "other");
  mkdirSync(other);
  const run = damagedStart(data);
  try {
    await focusWindow("Larkspire cannot start");
    assert.match(run.stderr, new RegExp(`The database file ${data}/larkspire\\.db is damaged or is not a database\\.`));
    assert.match(run.stderr, /restore a backup .*choose another data folder, or quit/);
    xdotool("key", "alt+c");
    await choosePath("Choose a data folder", other, "alt+s");
    await focusWindow("Larkspire");
    assert.ok(existsSync(join(other, "larkspire.db")), "the new data folder holds the database");
    assert.equal(readFileSync(join(data, "larkspire.db"), "utf8"), "x".repeat(4096), "the damaged file is left alone");
  } finally {
    run.child.kill("SIGTERM");
    await run.ended;
  }
});

it("says it in Russian and quits when the box is closed", async () => {
  const data = join(scratch, "damaged-ru");
  const run = damagedStart(data, { ...english, LANG: "ru_RU.UTF-8" });
  await focusWindow("Larkspire не может запуститься");
  try {
    assert.match(run.stderr, new RegExp(`Файл базы данных ${data}/larkspire\\.db: данные повреждены, или это не база данных\\.`));
    assert.match(run.stderr, /восстановить резервную копию .*выбрать другую папку данных или выйти/);
    xdotool("key", "Escape");
    assert.equal(await run.ended, 1);
  } finally {
    run.child.kill("SIGTERM");
  }
});

it("restores a backup chosen in the box and starts on it, keeping the damaged file beside", async () => {
  const data = join(scratch, "restored");
  const archive = join(scratch, "kept.zip");
  const driver = await Driver.start({ LARKSPIRE_DATA_DIR: data });
  try {
    const session = await driver.launch(binary);
    await session.invoke("create_collection", { name: "Kept", data: null });
    await session.invoke("backup_create", { path: archive, password: null });
    await session.close();
  } finally {
    await driver.stop();
  }
  for (const name of ["larkspire.db-wal", "larkspire.db-shm"]) rmSync(join(data, name), { force: true });
  const run = damagedStart(data);
  try {
    await focusWindow("Larkspire cannot start");
    xdotool("key", "alt+r");
    await choosePath("Restore a backup", archive, "alt+o");
    await focusWindow("Larkspire");
  } finally {
    run.child.kill("SIGTERM");
    await run.ended;
  }
  const names = execFileSync("sqlite3", [join(data, "larkspire.db"), "SELECT name FROM collections"], { encoding: "utf8" });
  assert.equal(names.trim(), "Kept");
  const kept = readdirSync(data).filter((name) => name.startsWith("larkspire.db.damaged-") && !/-(wal|shm|journal)$/.test(name));
  assert.equal(kept.length, 1);
  assert.equal(readFileSync(join(data, kept[0]), "utf8"), "x".repeat(4096));
});
