// Run by hand: node bench/response_diff_bench.mjs [runs]
// Times the response comparison engine (as its worker runs it) on two 5 MB JSON
// answers that differ in a few places, in value and in shape mode, parsing included.
import { mkdtempSync, rmSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

const web = join(dirname(fileURLToPath(import.meta.url)), "..", "web");
const { build } = await import(pathToFileURL(createRequire(join(web, "package.json")).resolve("rolldown")).href);
const runs = Number(process.argv[2] ?? 5);

const out = mkdtempSync(join(tmpdir(), "larkspire-diff-bench-"));
await build({ input: join(web, "src/features/diff/engine.ts"), output: { dir: out, format: "esm" }, logLevel: "silent" });
const { diffBodiesNow, ParseCache } = await import(pathToFileURL(join(out, "engine.js")).href);
rmSync(out, { recursive: true, force: true });

function answer(bytes, changed) {
  const rows = [];
  for (let index = 0, size = 2; size < bytes; index += 1) {
    const price = changed && index % 997 === 0 ? index + 0.5 : index;
    const row = JSON.stringify({ id: index, name: `row ${index}`, price, tags: ["a", "b"], note: "x".repeat(60) });
    rows.push(row);
    size += row.length + 1;
  }
  return `[${rows.join(",")}]`;
}

const left = answer(5 * 1024 * 1024, false);
const right = answer(5 * 1024 * 1024, true);
console.log(`bodies: ${(left.length / 1048576).toFixed(1)} MB and ${(right.length / 1048576).toFixed(1)} MB`);

function time(label, options) {
  const times = [];
  let diff;
  for (let run = 0; run < runs; run += 1) {
    const started = performance.now();
    diff = diffBodiesNow({ key: `l${run}`, text: left }, { key: `r${run}`, text: right }, options, new ParseCache());
    times.push(performance.now() - started);
  }
  times.sort((a, b) => a - b);
  const extra = diff.kind === "json" ? `${diff.changes.length} changes, ${diff.rows.length} rows${diff.rowsCut ? " (cut)" : ""}` : diff.kind;
  console.log(`${label}: median ${times[Math.floor(runs / 2)].toFixed(0)} ms, best ${times[0].toFixed(0)} ms over ${runs} runs (${extra})`);
}

time("values", { structure: false, ignore: [] });
time("values, ignoring id", { structure: false, ignore: ["id"] });
time("shapes", { structure: true, ignore: [] });
