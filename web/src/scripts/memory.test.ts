// The memory bound of a run, against a core whose web process grows: a run is
// stopped once the process holds more than the bound above what it held when the
// run began, and a run whose process stays level ends as its scripts do.
import { beforeEach, describe, expect, it } from "vitest";
import { createApi, type Transport } from "../core/api";
import { chooseCoreApi } from "../core/current";
import { resetAllStores } from "../stores/store";
import { runScripts } from "./host";
import { inProcessWorker } from "./inProcessWorker";
import { limits } from "./limits";
import { testJob } from "./testJob";

let growth = 0;
let bytes = 200 * 2 ** 20;
let reads = 0;
const transport = {
  isDesktop: true,
  invoke: async (command: string) => {
    if (command !== "page_memory") throw new Error(`no ${command} here`);
    reads += 1;
    bytes += growth;
    return { bytes };
  },
  listen: async () => () => {},
  channel: () => {
    throw new Error("no channels here");
  },
} as unknown as Transport;

beforeEach(() => {
  resetAllStores();
  chooseCoreApi(createApi(transport));
});

const run = (code: string) => runScripts(testJob([code]), { startWorker: inProcessWorker, services: { send: async () => ({ error: "none" }), cancelSend: () => {} } });

describe("the memory bound", () => {
  it("lets a run end as its scripts do while the web process stays level", async () => {
    growth = 0;
    const result = await run('await new Promise((resolve) => setTimeout(resolve, 700)); pm.environment.set("done", 1)');
    expect(result.errors).toEqual([]);
    expect(result.variables.environment).toEqual([{ key: "done", value: "1", enabled: true }]);
  });

  it("stops a run whose web process grows past the bound, long before its time limit", async () => {
    growth = limits.memoryBytes / 3;
    const result = await run('await new Promise((resolve) => setTimeout(resolve, 9000)); pm.environment.set("done", 1)');
    expect(result.errors).toEqual([{ source: "", event: "prerequest", message: "", notice: { code: "memory", subject: "1 GB" } }]);
    expect(result.variables.environment).toEqual([]);
  });

  it("reads the memory once for runs that follow each other within a quarter second", async () => {
    growth = 0;
    await new Promise((resolve) => setTimeout(resolve, 300));
    reads = 0;
    for (let i = 0; i < 20; i++) expect((await run('pm.environment.set("n", 1)')).errors).toEqual([]);
    expect(reads).toBe(1);
  });
});
