// Each generator's snippet is run with the tool it targets against an echo server
// on 127.0.0.1; what the server receives must be the request itself. Generators
// whose tool is not on this machine are checked on their text in generators.test.ts.
import { execFile } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { createServer, type IncomingMessage, type Server } from "node:http";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { promisify } from "node:util";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { CodeRequest } from "./codeRequest";
import { languageById } from "./languages";

const run = promisify(execFile);
// A JVM start on a busy machine can take seconds; the test waits for the process to end.
const SPAWN_TIMEOUT_MS = 60_000;

interface Received {
  method: string;
  path: string;
  headers: Record<string, string>;
  body: string;
}

let server: Server;
let base = "";
let received: Received | null = null;
const dir = mkdtempSync(join(tmpdir(), "larkspire-codegen-"));
const upload = join(dir, "upload.txt");
writeFileSync(upload, "file line 1\nfile «2»\n");

function readAll(request: IncomingMessage): Promise<Buffer> {
  return new Promise((done) => {
    const chunks: Buffer[] = [];
    request.on("data", (chunk: Buffer) => chunks.push(chunk));
    request.on("end", () => done(Buffer.concat(chunks)));
  });
}

beforeAll(async () => {
  server = createServer(async (request, response) => {
    const body = await readAll(request);
    const headers = Object.fromEntries(Object.entries(request.headers).map(([key, value]) => [key, String(value)]));
    received = { method: request.method ?? "", path: request.url ?? "", headers, body: body.toString("utf8") };
    response.end("ok");
  });
  await new Promise<void>((done) => server.listen(0, "127.0.0.1", done));
  const address = server.address();
  base = `http://127.0.0.1:${typeof address === "object" && address ? address.port : 0}`;
});

afterAll(async () => {
  await new Promise((done) => server.close(done));
  rmSync(dir, { recursive: true, force: true });
});

// The parts of a multipart body: name, file name and content.
function formParts(body: string, contentType: string): { name: string; filename?: string; content: string }[] {
  const boundary = /boundary=("?)([^";]+)\1/.exec(contentType)?.[2] ?? "";
  return body
    .split(`--${boundary}`)
    .slice(1, -1)
    .map((chunk) => {
      const [head, ...rest] = chunk.replace(/^\r\n/, "").split("\r\n\r\n");
      const name = /name="([^"]*)"/.exec(head)?.[1] ?? "";
      const filename = /filename="([^"]*)"/.exec(head)?.[1];
      return { name, ...(filename !== undefined ? { filename } : {}), content: rest.join("\r\n\r\n").replace(/\r\n$/, "") };
    });
}

const requests: [string, (base: string) => CodeRequest][] = [
  ["a GET with a query and quoted headers", (url) => ({
    method: "GET",
    url: `${url}/items?q=caf%C3%A9&tag=a%20b`,
    headers: [{ key: "X-Quote", value: `it's "quoted"` }, { key: "Authorization", value: "Bearer abc.def" }],
    body: { kind: "none" },
    followRedirects: true,
    insecure: false,
  })],
  ["a JSON POST with Unicode", (url) => ({
    method: "POST",
    url: `${url}/items`,
    headers: [{ key: "Content-Type", value: "application/json" }, { key: "Authorization", value: "Basic dXNlcjpwYXNz" }],
    body: { kind: "text", text: '{"name":"Zoë ☺","quote":"it\'s \\"x\\"","n":[1,2]}' },
    followRedirects: true,
    insecure: false,
  })],
  ["a PUT with a plain text body over lines", (url) => ({
    method: "PUT",
    url: `${url}/notes/1`,
    headers: [{ key: "Content-Type", value: "text/plain" }],
    body: { kind: "text", text: "line one\nline 'two' with $HOME and `ticks`\n" },
    followRedirects: false,
    insecure: false,
  })],
  ["a PATCH with a file body", (url) => ({
    method: "PATCH",
    url: `${url}/files`,
    headers: [{ key: "Content-Type", value: "application/octet-stream" }],
    body: { kind: "file", path: upload },
    followRedirects: true,
    insecure: false,
  })],
  ["a multipart form with a text and a file part", (url) => ({
    method: "POST",
    url: `${url}/form`,
    headers: [{ key: "Content-Type", value: "multipart/form-data" }, { key: "X-Api-Key", value: "k-1" }],
    body: { kind: "multipart", parts: [{ name: "title", value: "Ünïcode «text»" }, { name: "doc", filePath: upload, contentType: "text/plain" }] },
    followRedirects: true,
    insecure: false,
  })],
];

const tools: [string, (code: string) => Promise<unknown>][] = [
  ["curl", (code) => run("bash", ["-c", code])],
  ["python", (code) => run("/usr/bin/python3", ["-c", code])],
  ["fetch", (code) => {
    const file = join(dir, "snippet.mjs");
    writeFileSync(file, code);
    return run("node", [file]);
  }],
  ["java", (code) => {
    const file = join(dir, "Main.java");
    writeFileSync(file, code);
    return run("java", [file]);
  }],
];

const isJson = (request: CodeRequest) => request.headers.some((header) => header.key.toLowerCase() === "content-type" && /json/i.test(header.value));

function expectReceived(request: CodeRequest) {
  expect(received).not.toBeNull();
  const got = received!;
  const url = new URL(request.url);
  expect(got.method).toBe(request.method);
  expect(got.path).toBe(url.pathname + url.search);
  for (const { key, value } of request.headers) {
    if (request.body.kind === "multipart" && key.toLowerCase() === "content-type") continue;
    expect(got.headers[key.toLowerCase()]).toBe(value);
  }
  const body = request.body;
  if (body.kind === "none") expect(got.body).toBe("");
  // A JSON body is written as its value, so it arrives as the same value.
  if (body.kind === "text" && isJson(request)) expect(JSON.parse(got.body)).toEqual(JSON.parse(body.text));
  else if (body.kind === "text") expect(got.body).toBe(body.text);
  if (body.kind === "file") expect(got.body).toBe("file line 1\nfile «2»\n");
  if (body.kind === "multipart") {
    expect(formParts(got.body, got.headers["content-type"])).toEqual(
      body.parts.map((part) => (part.filePath ? { name: part.name, filename: "upload.txt", content: "file line 1\nfile «2»\n" } : { name: part.name, content: part.value })),
    );
  }
}

describe.each(tools)("the %s snippet, run", (id, runSnippet) => {
  it.each(requests)("sends %s as it is", async (_name, make) => {
    const request = make(base);
    received = null;
    await runSnippet(languageById(id).generate(request));
    expectReceived(request);
  }, SPAWN_TIMEOUT_MS);
});
