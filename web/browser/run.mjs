// The page's browser tests: builds the page (unless --no-build), serves dist/
// with `vite preview` on 127.0.0.1, runs every *.test.mjs here against it in
// Debian's chromium, and stops the server.
import { spawn, spawnSync } from "node:child_process";
import { readdirSync } from "node:fs";
import { createServer } from "node:net";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const web = join(here, "..");
const bin = (name) => join(web, "node_modules", ".bin", name);

function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.on("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

async function waitForServer(url, child) {
  for (;;) {
    if (child.exitCode !== null) throw new Error("vite preview ended before it served the page");
    try {
      if ((await fetch(url)).ok) return;
    } catch {
      // not listening yet
    }
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

if (!process.argv.includes("--no-build")) {
  const build = spawnSync("npm", ["run", "--silent", "build"], { cwd: web, stdio: "inherit" });
  if (build.status !== 0) process.exit(build.status ?? 1);
}

const port = await freePort();
const url = `http://127.0.0.1:${port}/`;
const server = spawn(bin("vite"), ["preview", "--host", "127.0.0.1", "--port", String(port), "--strictPort"], {
  cwd: web,
  stdio: ["ignore", "ignore", "inherit"],
});
let status = 1;
try {
  await waitForServer(url, server);
  const tests = readdirSync(here).filter((name) => name.endsWith(".test.mjs")).map((name) => join(here, name));
  const run = spawnSync(process.execPath, ["--test", "--test-concurrency=1", "--test-reporter=spec", ...tests], {
    cwd: web,
    stdio: "inherit",
    env: { ...process.env, LARKSPIRE_PAGE_URL: url },
  });
  status = run.status ?? 1;
} finally {
  server.kill();
}
process.exit(status);
