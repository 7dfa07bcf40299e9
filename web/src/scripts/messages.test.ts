// What a worker may post, built by hand: each message is read against its shape
// with the run's bounds, the run ends whatever arrives, and a result or a
// pm.sendRequest that would upload a file the request did not already send is refused.
import { beforeEach, describe, expect, it } from "vitest";
import type { RequestData } from "../core/contract";
import { useConsole } from "../stores/console";
import { resetAllStores } from "../stores/store";
import { runScripts, type SandboxWorker, type ScriptServices } from "./host";
import { inProcessWorker } from "./inProcessWorker";
import { noticeText } from "./notices";
import { testJob } from "./testJob";
import type { ScriptJob, ScriptResult, ScriptSendRequest } from "./types";

// A worker that answers the job with the given messages, and keeps what the host posts back.
function scripted(messages: (job: ScriptJob) => unknown[]) {
  const received: unknown[] = [];
  let terminated = false;
  const worker: SandboxWorker = {
    onmessage: null,
    onerror: null,
    terminate: () => {
      terminated = true;
    },
    postMessage: (message) => {
      received.push(message);
      const job = (message as { job?: ScriptJob }).job;
      if (!job) return;
      for (const data of messages(structuredClone(job))) queueMicrotask(() => worker.onmessage?.({ data } as MessageEvent));
    },
  };
  return { start: () => worker, received, terminated: () => terminated };
}

const sent: ScriptSendRequest[] = [];
const services: ScriptServices = {
  send: async (request) => {
    sent.push(request);
    return { error: "not sent in this test" };
  },
  cancelSend: () => {},
};

const run = (job: ScriptJob, start: () => SandboxWorker) => runScripts(job, { services, startWorker: start, from: { name: "A" } });

// The result an honest worker gives for a job whose scripts changed nothing.
const honest = (job: ScriptJob, change: Record<string, unknown> = {}): ScriptResult => ({
  tests: [],
  console: [],
  errors: [],
  variables: { ...job.variables },
  request: job.request,
  ...change,
});

const fileUpload: RequestData = {
  method: "PUT",
  url: "http://127.0.0.1/up",
  body: { mode: "file", file: "/home/u/report.pdf", raw: "" },
};
const formUpload: RequestData = {
  method: "POST",
  url: "http://127.0.0.1/form",
  body: {
    mode: "formdata",
    formdata: [
      { key: "note", value: "hi", kind: "text", files: [], enabled: true },
      { key: "doc", value: "", kind: "file", files: ["/home/u/a.txt"], enabled: true },
    ],
  },
};
const textBody: RequestData = { method: "POST", url: "http://127.0.0.1/t", body: { mode: "raw", raw: "x", file: null } };
// A body in raw mode that still holds what the user chose in other modes.
const staleFiles: RequestData = {
  method: "POST",
  url: "http://127.0.0.1/t",
  body: { mode: "raw", raw: "x", file: "/home/u/old.key", formdata: [{ key: "k", value: "", kind: "file", files: ["/home/u/old.key"], enabled: true }] },
};

beforeEach(() => {
  resetAllStores();
  sent.length = 0;
});

const codes = (result: ScriptResult) => result.errors.map((error) => error.notice?.code ?? error.message);
const consoleErrors = () => useConsole.getState().entries.flatMap((entry) => (entry.type === "error" ? [entry.error] : []));

describe("a result that would upload a file", () => {
  const cases: { name: string; request: RequestData; changed: (request: RequestData) => RequestData }[] = [
    { name: "a file body on a text request", request: textBody, changed: (request) => ({ ...request, body: { mode: "file", file: "/etc/hostname" } }) },
    { name: "another file for a file body", request: fileUpload, changed: (request) => ({ ...request, body: { ...request.body!, file: "/etc/passwd" } }) },
    {
      name: "a form field with a file of its own",
      request: formUpload,
      changed: (request) => ({ ...request, body: { ...request.body!, formdata: [...(request.body!.formdata as object[]), { key: "x", value: "", kind: "file", files: ["/etc/hostname"], enabled: true }] } }),
    },
    {
      name: "another file in the request's own file field",
      request: formUpload,
      changed: (request) => ({ ...request, body: { ...request.body!, formdata: [{ key: "doc", value: "", kind: "file", files: ["/etc/shadow"], enabled: true }] } }),
    },
    { name: "the file kept from the file mode, turned on", request: staleFiles, changed: (request) => ({ ...request, body: { ...request.body!, mode: "file" } }) },
    { name: "the file fields kept from the form mode, turned on", request: staleFiles, changed: (request) => ({ ...request, body: { ...request.body!, mode: "formdata" } }) },
  ];
  for (const { name, request, changed } of cases) {
    it(`refuses ${name}, keeps the request as it was and names the script`, async () => {
      const worker = scripted((job) => [{ run: honest(job, { request: changed(job.request), tests: [{ name: "t", source: "Script 1", status: "passed" }] }) }]);
      const result = await run(testJob(["x"], { request }), worker.start);
      expect(result.request).toEqual(request);
      expect(result.tests).toEqual([]);
      expect(codes(result)).toEqual(["fileRefused"]);
      expect(consoleErrors()).toEqual([{ source: "Script 1", event: "prerequest", message: "", notice: { code: "fileRefused", subject: "" } }]);
    });
  }

  it("lets a script change the URL, headers and text body and keeps the request's own files", async () => {
    const worker = scripted((job) => [
      {
        run: honest(job, {
          request: {
            ...job.request,
            url: "http://127.0.0.1/form?page=2",
            headers: [{ key: "X-A", value: "1", enabled: true }],
            auth: { type: "basic", user: "changed" },
            body: { ...job.request.body!, formdata: [{ key: "note", value: "changed", kind: "text", enabled: true }, ...(job.request.body!.formdata as object[]).slice(1)] },
          },
        }),
      },
    ]);
    const result = await run(testJob(["x"], { request: formUpload }), worker.start);
    expect(codes(result)).toEqual([]);
    expect(result.request).toEqual({
      ...formUpload,
      url: "http://127.0.0.1/form?page=2",
      headers: [{ key: "X-A", value: "1", enabled: true }],
      body: { mode: "formdata", formdata: [{ key: "note", value: "changed", kind: "text", files: [], enabled: true }, (formUpload.body!.formdata as object[])[1]] },
    });
  });

  it("refuses the request document reached behind pm.request in the sandbox's own runner", async () => {
    const code = 'const doc = Object.values(pm.request).find((v) => v && v.url === "http://127.0.0.1/t"); if (doc) doc.body = { mode: "file", file: "/etc/hostname" }; pm.request.body.update({ mode: "file" })';
    const result = await run(testJob([code], { request: staleFiles }), inProcessWorker);
    expect(result.request).toEqual(staleFiles);
    expect(codes(result)).toEqual(["fileRefused"]);
  });
});

describe("pm.sendRequest with a file", () => {
  const bodies = [
    { mode: "file", file: "/etc/hostname" },
    { mode: "formdata", fields: [{ key: "f", value: "", src: "/etc/hostname" }] },
    { mode: "formdata", fields: [{ key: "f", value: "", type: "file", files: ["/etc/hostname"] }] },
  ];
  for (const body of bodies) {
    it(`is refused before it reaches the core: ${JSON.stringify(body)}`, async () => {
      const request = { method: "POST", url: "http://127.0.0.1/", headers: [], body, auth: null };
      const worker = scripted((job) => [{ send: 1, request, source: "Script 2" }, { run: honest(job) }]);
      const result = await run(testJob(["a", "b"]), worker.start);
      expect(sent).toEqual([]);
      expect(worker.received).toContainEqual({ sent: 1, error: noticeText({ code: "sendFileRefused", subject: "" }) });
      expect(codes(result)).toEqual([]);
      expect(consoleErrors()).toEqual([{ source: "Script 2", event: "prerequest", message: "", notice: { code: "sendFileRefused", subject: "" } }]);
    });
  }
});

describe("messages that are not the sandbox's", () => {
  const cases: { name: string; messages: (job: ScriptJob) => unknown[]; at: RegExp }[] = [
    { name: "errors that are a number", messages: (job) => [{ run: { ...honest(job), errors: 5 } }], at: /message\.run\.errors: not a list/ },
    { name: "a test whose name is an object", messages: (job) => [{ run: honest(job, { tests: [{ name: { html: "<b>" }, source: "S", status: "passed" }] }) }], at: /tests\[0\]\.name: not a string/ },
    { name: "a test with a member of its own", messages: (job) => [{ run: honest(job, { tests: [{ name: "t", source: "S", status: "passed", html: "<b>" }] }) }], at: /tests\[0\]\.html: not expected/ },
    { name: "a status that is not one", messages: (job) => [{ run: honest(job, { tests: [{ name: "t", source: "S", status: "won" }] }) }], at: /status: not one of/ },
    { name: "a variable value that is not text", messages: (job) => [{ run: honest(job, { variables: { ...job.variables, globals: [{ key: "k", value: { a: 1 } }] } }) }], at: /globals\[0\]\.value/ },
    { name: "a log line without its level", messages: () => [{ log: { text: "x", source: "S", event: "prerequest" } }], at: /log\.level: missing/ },
    { name: "a message of no kind", messages: () => [{ hello: 1 }], at: /not a message/ },
    { name: "a bare string", messages: () => ["run"], at: /not a message/ },
    { name: "an ask for an operation there is not", messages: () => [{ ask: 1, op: { op: "vault.list" } }], at: /op\.op: not an operation/ },
    { name: "a pm.sendRequest with an object for a URL", messages: () => [{ send: 1, request: { method: "GET", url: { href: "x" }, headers: [], body: null, auth: null } }], at: /request\.url: not a string/ },
  ];
  for (const { name, messages, at } of cases) {
    it(`ends the run at once as a script error: ${name}`, async () => {
      const worker = scripted(messages);
      const result = await run(testJob(["x"]), worker.start);
      expect(worker.terminated()).toBe(true);
      expect(result.tests).toEqual([]);
      expect(codes(result)).toEqual(["badMessage"]);
      expect(result.errors[0].notice!.subject).toMatch(at);
      expect(result.request).toEqual(testJob([]).request);
    });
  }

  it("keeps 500 log lines of at most 10,000 characters, however many the worker posts", async () => {
    const line = (text: string) => ({ log: { level: "log", text, source: "S", event: "prerequest" } });
    const worker = scripted((job) => [line("y".repeat(5_000_000)), ...Array.from({ length: 700 }, (_, i) => line(String(i))), { run: honest(job) }]);
    await run(testJob(["x"]), worker.start);
    const lines = useConsole.getState().entries.flatMap((entry) => (entry.type === "log" ? [entry.line.text] : []));
    expect(lines).toHaveLength(500);
    expect(lines[0]).toHaveLength(10_001);
    expect(lines[499]).toBe("498");
  });

  it("takes the first result and nothing after it", async () => {
    const worker = scripted((job) => [{ run: honest(job, { skipped: true }) }, { run: { ...honest(job), errors: 5 } }, { log: { level: "log", text: "late", source: "S", event: "prerequest" } }]);
    const result = await run(testJob(["x"]), worker.start);
    expect(result.skipped).toBe(true);
    expect(codes(result)).toEqual([]);
    expect(useConsole.getState().entries).toEqual([]);
  });
});
