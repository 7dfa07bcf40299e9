// A key-value table of 1,000 headers in the request editor, on the browser preview
// in Debian's chromium: the time to draw it when its panel opens, and the time from
// each keystroke in one of its cells to the next frame.
//
//   (cd web && npm run build) && node bench/editor_table.mjs [keystrokes]
import { spawn } from "node:child_process";
import { createServer } from "node:net";
import { join, resolve } from "node:path";
import { chromium } from "../web/node_modules/playwright-core/index.mjs";

const web = resolve(import.meta.dirname, "..", "web");
const rows = 1000;
const keystrokes = Number(process.argv[2] ?? 40);
const opens = 7;

const freePort = () =>
  new Promise((done, fail) => {
    const server = createServer().on("error", fail);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => done(port));
    });
  });

async function serve() {
  const port = await freePort();
  const child = spawn(join(web, "node_modules", ".bin", "vite"), ["preview", "--host", "127.0.0.1", "--port", String(port), "--strictPort", "--bypass-lock"], { cwd: web, stdio: "ignore" });
  const url = `http://127.0.0.1:${port}/`;
  for (;;) {
    if (child.exitCode !== null) throw new Error("vite preview ended");
    if (await fetch(url).then((answer) => answer.ok, () => false)) return { url, child };
    await new Promise((done) => setTimeout(done, 100));
  }
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const percentile = (values, share) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(values.length * share))];
const ms = (value) => `${value.toFixed(1)} ms`;

// Resolves after the frame that follows the current task.
const afterNextFrame = () => new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0)));

const { url, child } = await serve();
const browser = await chromium.launch({ executablePath: "/usr/bin/chromium", headless: true, args: ["--disable-gpu"] });
try {
  const page = await browser.newPage({ viewport: { width: 1360, height: 860 } });
  await page.goto(url);
  const tree = (name) => page.locator(`[data-testid=tree-row]:has([data-testid=tree-name]:text-is("${name}"))`);
  await tree("Acme Store API").click();
  await tree("Users").click();
  await tree("Get user").dblclick();
  await page.getByTestId("panel-headers").click();
  const table = page.getByTestId("headers-table");
  await table.getByTestId("kv-bulk-toggle").click();
  await table.getByTestId("kv-bulk").fill(Array.from({ length: rows }, (_, index) => `X-Header-${index}:{{baseUrl}}/value/${index}`).join("\n"));
  await table.getByTestId("kv-bulk-toggle").click();
  await page.waitForFunction((count) => document.querySelectorAll("[data-testid=headers-table] [data-testid=kv-row]").length === count + 1, rows);

  const openTimes = [];
  for (let run = 0; run < opens; run += 1) {
    await page.getByTestId("panel-params").click();
    await page.getByTestId("params-table").waitFor();
    openTimes.push(
      await page.evaluate(async ({ count, frame }) => {
        const wait = new Function(`return (${frame})()`);
        const start = performance.now();
        document.querySelector("[data-testid=panel-headers]").click();
        while (document.querySelectorAll("[data-testid=headers-table] [data-testid=kv-row]").length !== count + 1) await new Promise((done) => setTimeout(done, 0));
        await wait();
        return performance.now() - start;
      }, { count: rows, frame: afterNextFrame.toString() }),
    );
  }

  await table.getByTestId("kv-value").nth(rows / 2).click();
  await table.getByTestId("kv-value-input").waitFor();
  await page.evaluate((frame) => {
    const wait = new Function(`return (${frame})()`);
    window.keyTimes = [];
    window.addEventListener("keydown", () => {
      const start = performance.now();
      void wait().then(() => window.keyTimes.push(performance.now() - start));
    }, true);
  }, afterNextFrame.toString());
  for (let key = 0; key < keystrokes; key += 1) await page.keyboard.type(String.fromCharCode(97 + (key % 26)));
  await page.waitForFunction((count) => window.keyTimes.length === count, keystrokes);
  const keyTimes = await page.evaluate(() => window.keyTimes);
  const typed = await table.getByTestId("kv-value-input").textContent();
  if (!typed.endsWith(String.fromCharCode(97 + ((keystrokes - 1) % 26)))) throw new Error(`the cell holds ${typed}`);

  console.log(`key-value table of ${rows} rows (headers panel, light rows, one editor)`);
  console.log(`  open the panel: median ${ms(median(openTimes))}, first ${ms(openTimes[0])}, max ${ms(Math.max(...openTimes))} (${opens} opens)`);
  console.log(`  keystroke to next frame: median ${ms(median(keyTimes))}, p95 ${ms(percentile(keyTimes, 0.95))}, max ${ms(Math.max(...keyTimes))} (${keystrokes} keys)`);
} finally {
  await browser.close();
  child.kill();
}
