import { beforeEach, describe, expect, it } from "vitest";
import { resetAllStores } from "../stores/store";
import { useConsole } from "../stores/console";
import { runScripts, cancelScripts, type ScriptServices } from "./host";
import { inProcessWorker } from "./inProcessWorker";
import { refusal } from "./grants";
import { noticeText } from "./notices";
import { jsonResponse, testJob } from "./testJob";
import type { AskOperation, ScriptJob, ScriptResponse, ScriptSendRequest } from "./types";

const noServices: ScriptServices = {
  send: async () => ({ error: "no network in this test" }),
  cancelSend: () => {},
};

function run(job: ScriptJob, services: Partial<ScriptServices> = {}, extra: { vault?: boolean; cookieDomains?: string[]; key?: string } = {}) {
  return runScripts(job, {
    key: extra.key,
    services: { ...noServices, ...services },
    grants: { vault: extra.vault ?? false, cookieDomains: extra.cookieDomains ?? [] },
    startWorker: inProcessWorker,
  });
}

beforeEach(() => resetAllStores());

describe("variables", () => {
  it.each([
    ['pm.environment.set("a", 1)', "1"],
    ['pm.environment.set("a", {x: 1})', '{"x":1}'],
    ['pm.environment.set("a", undefined)', ""],
    ['pm.environment.set("a", "text")', "text"],
  ])("%s stores %s", async (code, stored) => {
    const result = await run(testJob([code]));
    expect(result.variables.environment).toEqual([{ key: "a", value: stored, enabled: true }]);
  });

  it("finds a local value of an earlier script before the environment's", async () => {
    const job = testJob(['pm.variables.set("v", "local")', 'pm.environment.set("seen", pm.variables.get("v"))']);
    job.variables.environment = [{ key: "v", value: "env", enabled: true }];
    const result = await run(job);
    expect(result.variables.environment).toContainEqual({ key: "seen", value: "local", enabled: true });
    expect(result.variables.local).toEqual({ v: "local" });
  });

  it("keeps a scope that was not given detached, with its notice once per key", async () => {
    const job = testJob(['pm.environment.set("k", 1); pm.environment.set("k", 2); pm.collectionVariables.set("c", 3)']);
    job.variables.environment = null;
    job.variables.collection = null;
    const result = await run(job);
    expect(result.variables.environment).toBeNull();
    expect(result.variables.collection).toBeNull();
    expect(result.console.map((line) => line.notice && noticeText(line.notice))).toEqual([
      "No environment is chosen: “k” is not saved.",
      "The request is not in a collection: “c” is not saved.",
    ]);
  });

  it("resolves references in replaceIn, leaves unknown ones and makes dynamic values", async () => {
    const job = testJob(['pm.environment.set("out", pm.variables.replaceIn("{{host}}/{{missing}}/{{$randomInt}}"))']);
    job.variables.globals = [{ key: "host", value: "{{inner}}", enabled: true }, { key: "inner", value: "h", enabled: true }];
    const result = await run(job);
    expect(result.variables.environment?.[0].value).toMatch(/^h\/\{\{missing\}\}\/\d+$/);
  });
});

describe("tests and errors", () => {
  it("gives two results for two tests of one name, and the assertion's message for a failure", async () => {
    const code = 'pm.test("same", () => {}); pm.test("same", () => pm.expect(1).to.equal(2)); pm.test("later");';
    const result = await run(testJob([code]));
    expect(result.tests.map(({ name, status, error }) => [name, status, error])).toEqual([
      ["same", "passed", undefined],
      ["same", "failed", "AssertionError: expected 1 to equal 2"],
      ["later", "skipped", undefined],
    ]);
  });

  it("ends only the script that threw; the legacy tests object becomes results", async () => {
    const result = await run(testJob(["tests['first'] = true; throw new TypeError('bad')", "tests['second'] = 0"]));
    expect(result.errors).toEqual([{ source: "Script 1", event: "prerequest", message: "TypeError: bad" }]);
    expect(result.tests.map((test) => [test.name, test.status])).toEqual([
      ["first", "passed"],
      ["second", "failed"],
    ]);
  });

  it("waits for a done callback and for returned promises", async () => {
    const code = `pm.test("done", (done) => setTimeout(() => { pm.environment.set("late", "yes"); done(); }, 5));
      pm.test("promise", () => new Promise((_, reject) => setTimeout(() => reject(new Error("no")), 5)));`;
    const result = await run(testJob([code]));
    expect(result.tests.map((test) => [test.name, test.status, test.error])).toEqual([
      ["done", "passed", undefined],
      ["promise", "failed", "no"],
    ]);
    expect(result.variables.environment).toEqual([{ key: "late", value: "yes", enabled: true }]);
  });

  it("skipRequest in the first script stops the others and marks the result", async () => {
    const result = await run(testJob(['pm.execution.skipRequest(); pm.environment.set("a", 1)', 'pm.environment.set("b", 1)', 'pm.environment.set("c", 1)']));
    expect(result.skipped).toBe(true);
    expect(result.errors).toEqual([]);
    expect(result.variables.environment).toEqual([]);
  });

  it.each([
    ['require("fs")', 'require("fs") is not available in Larkspire yet.'],
    ['require("postman-collection").Variable', "Variable from postman-collection is not available in Larkspire yet."],
  ])("%s fails with its notice", async (code, text) => {
    const result = await run(testJob([code]));
    expect(result.errors.map((error) => error.notice && noticeText(error.notice))).toEqual([text]);
  });
});

describe("modules", () => {
  it("loads the named modules and their globals", async () => {
    const code = `const _l = require("lodash"); const moment = require("moment"); const uuid = require('uuid');
      pm.environment.set("chunk", _l.chunk([1, 2, 3], 2).length);
      pm.environment.set("year", moment.utc("2024-02-03").format("YYYY"));
      pm.environment.set("uuid", uuid.v4().length);
      pm.environment.set("md5", CryptoJS.MD5("a").toString());
      pm.environment.set("xml", xml2Json("<a x='1'><b> t </b></a>").a.b);
      pm.environment.set("csv", require("csv-parse/lib/sync")("k,v\\n1,2", { columns: true })[0].v);
      pm.environment.set("html", require("cheerio").load("<p class='x'>hi</p>")(".x").text());`;
    const result = await run(testJob([code]));
    expect(result.errors).toEqual([]);
    expect(Object.fromEntries((result.variables.environment ?? []).map((row) => [row.key, row.value]))).toEqual({
      chunk: "2",
      year: "2024",
      uuid: "36",
      md5: "0cc175b9c0f1b6a831c399e269772661",
      xml: "t",
      csv: "2",
      html: "hi",
    });
  });
});

describe("the response", () => {
  const response = jsonResponse({ id: 7, items: [{ name: "x" }] }, 201, "Created");

  it.each([
    ["pm.response.to.have.status(201)", undefined],
    ["pm.response.to.have.status(200)", "AssertionError: expected response to have status code 200 but got 201"],
    ["pm.response.to.be.ok", "AssertionError: expected response code to be 200 but found 201"],
    ["pm.response.to.be.success", undefined],
    ["pm.response.to.be.clientError", "AssertionError: expected response code to be 4XX but found 201"],
    ["pm.response.to.have.header('content-type')", undefined],
    ["pm.response.to.have.header('X-No')", "AssertionError: expected response to have header with key 'X-No'"],
    ["pm.response.to.have.jsonBody('items[0].name', 'x')", undefined],
    ["pm.response.to.have.jsonBody('items[1]')", "AssertionError: expected response body json to have path 'items[1]'"],
    ["pm.response.to.not.have.status(201)", "AssertionError: expected response to not have status code 201 but got 201"],
    ["pm.response.to.have.jsonSchema({ type: 'object', required: ['id'] })", undefined],
    ["pm.response.to.have.jsonSchema({ type: 'object', required: ['nope'] })", "AssertionError: expected data to satisfy schema but found following errors: \ndata must have required property 'nope'"],
    ["pm.expect(responseCode.detail).to.equal('Created')", undefined],
  ])("%s", async (assertion, error) => {
    const result = await run(testJob([`pm.test("t", () => { ${assertion} })`], { response }));
    expect(result.tests[0].error).toBe(error);
  });
});

describe("the host", () => {
  it("sends through the services and logs the sent line", async () => {
    const sent: ScriptSendRequest[] = [];
    const send = async (request: ScriptSendRequest): Promise<{ response: ScriptResponse }> => {
      sent.push(request);
      return { response: jsonResponse({ ok: true }) };
    };
    const code = `const answer = await pm.sendRequest({ url: "http://127.0.0.1:9/x", method: "post", header: { A: "1" }, body: { mode: "raw", raw: "{}", options: { raw: { language: "json" } } } });
      pm.environment.set("ok", answer.json().ok);`;
    const result = await run(testJob([code]), { send });
    expect(sent).toEqual([{ method: "POST", url: "http://127.0.0.1:9/x", headers: [{ key: "A", value: "1" }], body: { mode: "raw", raw: "{}", language: "json" }, auth: null }]);
    expect(result.variables.environment).toEqual([{ key: "ok", value: "true", enabled: true }]);
    expect(result.console.map((line) => line.notice && noticeText(line.notice))).toEqual(["pm.sendRequest: POST http://127.0.0.1:9/x → 200 OK"]);
  });

  it("refuses the vault and other domains' cookies without the collection's grant", async () => {
    const asked: AskOperation[] = [];
    const serve = async (op: AskOperation) => {
      asked.push(op);
      return op.op === "vault.get" ? "secret" : "c";
    };
    const code = `const outcome = (promise) => promise.then((v) => "value " + v, (e) => e.message || e);
      pm.environment.set("vault", await outcome(pm.vault.get("token")));
      pm.environment.set("jar", await outcome(pm.cookies.jar().get("https://other.test/", "sid")));`;
    const denied = await run(testJob([code]), { vault: serve, cookies: serve });
    expect(asked).toEqual([]);
    expect(denied.variables.environment?.map((row) => row.value)).toEqual([
      "This collection's scripts may not use the vault: allow it in the collection's settings.",
      "This collection's scripts may not use the cookies of other.test: add the domain in the collection's settings.",
    ]);
    const allowed = await run(testJob([code]), { vault: serve, cookies: serve }, { vault: true, cookieDomains: ["other.test"] });
    expect(allowed.variables.environment?.map((row) => row.value)).toEqual(["value secret", "value c"]);
  });

  it("ends a cancelled run at once with the job's variables and adds the errors to the console", async () => {
    let release: () => void = () => {};
    const cancelled: string[] = [];
    const send = (_request: ScriptSendRequest, execId: string) =>
      new Promise<{ error: string }>((resolve) => {
        release = () => resolve({ error: "late" });
        queueMicrotask(() => cancelScripts("exec-1"));
        void execId;
      });
    const job = testJob(['pm.environment.set("a", 1); await pm.sendRequest("http://127.0.0.1:9/")']);
    const result = await run(job, { send, cancelSend: (id) => cancelled.push(id) }, { key: "exec-1" });
    release();
    expect(result.cancelled).toBe(true);
    expect(result.variables).toEqual(job.variables);
    expect(cancelled).toHaveLength(1);
    const failed = await run(testJob(["throw new Error('boom')"]));
    expect(failed.errors).toHaveLength(1);
    expect(useConsole.getState().entries.map((entry) => entry.type)).toEqual(["error"]);
  });
});

describe("the grants", () => {
  it.each([
    [{ op: "get", url: "https://api.shop.test/x", name: "sid" }, null],
    [{ op: "get", url: "https://shop.test.evil.test/", name: "sid" }, "This collection's scripts may not use the cookies of shop.test.evil.test: add the domain in the collection's settings."],
    [{ op: "set", url: "https://shop.test/", cookie: { name: "a", value: "1", domain: ".bank.test" } }, "This collection's scripts may not use the cookies of bank.test: add the domain in the collection's settings."],
    [{ op: "clear", url: "not a url at all" }, "Not a URL: not a url at all"],
  ] as [AskOperation, string | null][])("%j", (op, refused) => {
    expect(refusal({ vault: false, cookieDomains: ["shop.test"] }, op)).toBe(refused);
  });
});
