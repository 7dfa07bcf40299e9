// Run by hand: node bench/workspace_tools_bench.mjs
// On a workspace of 20,000 requests: the palette's answer for each keystroke of a
// query, and find and replace's index of every request and a find over all of them.
import { performance } from "node:perf_hooks";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { createRequire } from "node:module";

const web = join(dirname(fileURLToPath(import.meta.url)), "..", "web");
const { createServer } = await import(createRequire(join(web, "package.json")).resolve("vite"));
const runs = Number(process.env.RUNS ?? 7);
const count = 20_000;

const server = await createServer({ root: web, configFile: false, logLevel: "error", server: { middlewareMode: true }, appType: "custom" });
const load = (path) => server.ssrLoadModule(path);
const { paletteResults, paletteSearch } = await load("/src/app/palette/results.ts");
const { indexTargets, findHits } = await load("/src/features/replace/hits.ts");
const { buildPattern } = await load("/src/features/replace/pattern.ts");

const verbs = ["List", "Get", "Create", "Update", "Delete"];
const nouns = ["users", "orders", "invoices", "refunds", "products", "carts", "payments", "webhooks"];
const requests = Array.from({ length: count }, (_, at) => {
  const noun = nouns[at % nouns.length];
  const url = `https://api${at % 50}.example.test/v2/${noun}/${at}?page=${at % 7}`;
  return {
    id: `r${at}`,
    name: `${verbs[at % verbs.length]} ${noun} ${at}`,
    method: at % 5 === 2 ? "POST" : "GET",
    url,
    place: `Collection ${at % 50} › Folder ${at % 10}`,
    doc: {
      method: "GET",
      url,
      headers: [{ key: "Accept", value: "application/json" }, { key: "X-Trace", value: `{{trace}}-${at}` }],
      body: { mode: "raw", raw: JSON.stringify({ id: at, note: `item ${noun} ${at}`, tags: ["a", "b"] }) },
      auth: { type: "bearer", bearerToken: "{{token}}" },
      scripts: { prerequest: "pm.variables.set('at', Date.now());", test: "pm.test('ok', () => pm.response.to.have.status(200));" },
      description: `Works on ${noun}.`,
    },
  };
});
const commands = ["New request", "New collection", "Import…", "Find and replace…", "Settings", "Toggle sidebar"].map((title) => ({ title, run() {} }));

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
function timed(task) {
  const times = [];
  for (let run = 0; run < runs; run++) {
    const start = performance.now();
    task();
    times.push(performance.now() - start);
  }
  return median(times);
}

// The median of what each run's task answers: the time of its own measured part.
function timedPart(task) {
  return median(Array.from({ length: runs }, task));
}

// Typed one key at a time: each keystroke's answer, from the index made once for the
// workspace, beside a search that looks at every request from scratch.
const query = "get orders 1234";

const indexPaletteMs = timed(() => void paletteSearch(requests));
console.log(`palette, ${count} requests: index ${indexPaletteMs.toFixed(2)} ms; per keystroke of "${query}" (median of ${runs} runs, ms): indexed / from scratch`);
const perKey = [];
const fromScratch = [];
for (let end = 1; end <= query.length; end++) {
  const text = query.slice(0, end);
  const previous = query.slice(0, end - 1);
  // Each run answers the keystroke after the one before it, as typing does.
  const ms = timedPart(() => {
    const typing = paletteSearch(requests);
    if (previous) typing(previous, [], commands);
    const start = performance.now();
    typing(text, [], commands);
    return performance.now() - start;
  });
  const scratch = timed(() => paletteResults(text, requests, [], commands));
  perKey.push(ms);
  fromScratch.push(scratch);
  console.log(`  ${JSON.stringify(text).padEnd(18)} ${ms.toFixed(2).padStart(8)} / ${scratch.toFixed(2)}`);
}
console.log(`  median ${median(perKey).toFixed(2)} ms, worst ${Math.max(...perKey).toFixed(2)} ms (from scratch: median ${median(fromScratch).toFixed(2)}, worst ${Math.max(...fromScratch).toFixed(2)})`);

const targets = requests.map((request) => ({ kind: "request", id: request.id, name: request.name, doc: request.doc, place: request.place, method: request.method }));
let index;
const indexMs = timed(() => (index = indexTargets(targets)));
console.log(`find and replace: index of ${count} requests ${indexMs.toFixed(2)} ms`);
for (const [find, regex] of [["orders", false], ["api7.example", false], ["\\/(\\d+)\\?page=3", true], ["not-anywhere", false]]) {
  const pattern = buildPattern(find, { matchCase: false, regex });
  let hits = 0;
  const ms = timed(() => (hits = findHits(index, pattern, "x").reduce((sum, group) => sum + group.hits.length, 0)));
  console.log(`  find ${JSON.stringify(find).padEnd(22)} ${ms.toFixed(2)} ms, ${hits} hits`);
}
await server.close();
