// The parser against curl itself: each command line of the table is run by
// Debian's curl against a loopback echo server, and what reached the server
// must be what the parsed request sends. Each line is pasted in the forms a
// browser's "Copy as cURL" gives for a Unix shell and for the Windows command
// prompt, and a few as typed by hand.
import { execFile } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createServer, type IncomingMessage, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { tmpdir } from "node:os";
import { basename, join } from "node:path";
import { promisify } from "node:util";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { RequestDocument } from "../requests/document";
import { parseCurl } from "./parse";

const run = promisify(execFile);

interface Received {
  method: string;
  target: string;
  headers: Record<string, string>;
  body: Buffer;
}

let server: Server;
let base = "";
let folder = "";
let file = "";
const received: Received[] = [];

function record(request: IncomingMessage, body: Buffer) {
  const headers: Record<string, string> = {};
  for (let at = 0; at < request.rawHeaders.length; at += 2) headers[request.rawHeaders[at].toLowerCase()] = request.rawHeaders[at + 1];
  received.push({ method: request.method ?? "", target: request.url ?? "", headers, body });
}

beforeAll(async () => {
  folder = mkdtempSync(join(tmpdir(), "lk-curl-"));
  file = join(folder, "payload file.txt");
  writeFileSync(file, "line one\nline two with ü\n");
  server = createServer((request, response) => {
    const chunks: Buffer[] = [];
    request.on("data", (chunk: Buffer) => chunks.push(chunk));
    request.on("end", () => {
      record(request, Buffer.concat(chunks));
      response.end("ok");
    });
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  base = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
});

afterAll(() => {
  server.close();
  rmSync(folder, { recursive: true, force: true });
});

// Each word as a Unix shell's copy quotes it: ANSI-C quoting where a quote or a control character is in it.
function shellWord(word: string): string {
  const plain = [...word].every((char) => char !== "'" && char.charCodeAt(0) >= 0x20 && char.charCodeAt(0) !== 0x7f);
  if (plain) return `'${word}'`;
  const escaped = word.replace(/\\/g, "\\\\").replace(/'/g, "\\'").replace(/\n/g, "\\n").replace(/\r/g, "\\r").replace(/\t/g, "\\t");
  return `$'${escaped}'`;
}

// Each word as the command prompt's copy quotes it: caret-escaped quotes around,
// backslashes doubled, quotes escaped, every uncertain character caret-escaped.
function promptWord(word: string): string {
  const inner = word
    .replace(/\\/g, "\\\\")
    .replace(/"/g, '\\"')
    .replace(/[^a-zA-Z0-9\s_\-:=+~'/.,?;()*`&]/g, "^$&")
    .replace(/%(?=[a-zA-Z0-9_])/g, "%^")
    .replace(/\r?\n/g, "^\n\n");
  return `^"${inner}^"`;
}

const shellForm = (words: string[]) => ["curl", ...words.map(shellWord)].join(" \\\n  ");
const promptForm = (words: string[]) => ["curl", ...words.map(promptWord)].join(" ^\n  ");

// A Unix shell's own split of a typed line, run with printf in curl's place.
async function shellSplit(text: string): Promise<string[]> {
  const { stdout } = await run("bash", ["-c", text.replace(/^curl /, "printf '%s\\0' ")]);
  return stdout.split("\0").slice(0, -1);
}

async function curlSends(words: string[]): Promise<Received> {
  const before = received.length;
  await run("/usr/bin/curl", ["-s", "-o", "/dev/null", ...words]);
  expect(received.length).toBe(before + 1);
  return received[before];
}

// Headers curl adds by itself when the request names none of its own.
const implicitHeaders = new Set(["host", "user-agent", "accept", "content-length", "content-type", "expect"]);

function expectedHeaders(request: RequestDocument): Record<string, string> {
  const headers: Record<string, string> = {};
  for (const { key, value, enabled } of request.headers) if (enabled !== false) headers[key.toLowerCase()] = value;
  if (request.auth.type === "basic") headers.authorization = `Basic ${Buffer.from(`${request.auth.basicUsername}:${request.auth.basicPassword}`).toString("base64")}`;
  return headers;
}

const pairs = (list: { key: string; value: string }[]) => list.map(({ key, value }) => [key, value]);

async function expectBody(request: RequestDocument, got: Received) {
  const { body } = request;
  if (body.mode === "none" || request.method === "HEAD") return expect(got.body.length).toBe(0);
  if (body.mode === "raw") return expect(got.body.toString("utf8")).toBe(body.raw);
  if (body.mode === "file") {
    expect(body.file).toBe(file);
    return expect(got.body.equals(readFileSync(file))).toBe(true);
  }
  if (body.mode === "urlencoded") return expect([...new URLSearchParams(got.body.toString("utf8"))]).toEqual(pairs(body.urlencoded));
  const form = await new Response(new Uint8Array(got.body), { headers: { "content-type": got.headers["content-type"] } }).formData();
  const sent = await Promise.all(
    [...form].map(async ([key, value]) => (typeof value === "string" ? { key, value } : { key, value: await value.text(), name: value.name, type: value.type })),
  );
  const expected = body.formdata.map((field) =>
    field.kind === "text" ? { key: field.key, value: field.value } : { key: field.key, value: readFileSync(field.files[0], "utf8"), name: basename(field.files[0]), type: field.contentType ?? "text/plain" },
  );
  expect(sent).toEqual(expected);
}

async function expectSameRequest(request: RequestDocument | null, got: Received) {
  expect(request).not.toBeNull();
  if (!request) return;
  expect(got.method).toBe(request.method);
  // The query compared as decoded pairs: curl writes a blank of an encoded field as "+", the parser as "%20".
  const url = new URL(request.url);
  const target = new URL(got.target, url);
  expect(target.pathname).toBe(url.pathname);
  expect([...target.searchParams]).toEqual([...url.searchParams]);
  const headers = expectedHeaders(request);
  for (const [name, value] of Object.entries(got.headers)) {
    if (name in headers) expect(value, name).toBe(headers[name]);
    else expect(implicitHeaders.has(name), `curl sent ${name} of its own`).toBe(true);
  }
  for (const name of Object.keys(headers)) expect(got.headers, name).toHaveProperty(name);
  await expectBody(request, got);
}

// The words after "curl"; "URL" and "FILE" stand for the echo server and a file of the test.
const commandLines: [string, string[]][] = [
  ["a GET with a query", ["URL/get?a=1&b=two"]],
  ["a method and headers", ["-X", "PUT", "-H", "X-One: 1", "-H", "Accept: text/plain", "URL/put"]],
  ["form pairs to decode", ["-d", "a=1&b=x%20y&c=d+e", "URL/form"]],
  ["JSON with quotes, a percent and a line break", ["-H", "Content-Type: application/json", "--data-raw", `{"name":"it's \\"quoted\\"","rate":"50%","text":"a\nb"}`, "URL/json"]],
  ["the json option", ["--json", '{"a":[1,2]}', "URL/j"]],
  ["data pieces joined", ["-d", "first=1", "--data-raw", "second=2", "URL/two"]],
  ["URL-encoded fields and a piece", ["--data-urlencode", "q=a b&c", "-d", "x=%41", "URL/enc"]],
  ["the get option", ["-G", "-d", "q=a%20b", "--data-urlencode", "name=lark spire", "URL/search?z=0"]],
  ["basic credentials", ["-u", "user:pa ss:word", "URL/auth"]],
  ["agent, referer and cookie", ["-A", "Agent/1.0", "-e", "http://from.test/", "-b", "a=1; b=2", "URL/ua"]],
  ["an empty header", ["-H", "X-Empty;", "URL/e"]],
  ["form fields with a file", ["-F", "name=lark", "-F", "doc=@FILE;type=text/plain", "--form-string", "note=@not a file", "URL/upload"]],
  ["a body from a file", ["--data-binary", "@FILE", "-H", "Content-Type: application/octet-stream", "URL/file"]],
  ["head", ["-I", "URL/head"]],
  ["an XML patch", ["-XPATCH", "-H", "Content-Type: application/xml", "-d", "<a>1</a>", "URL/x"]],
  ["a GET with a body", ["-X", "GET", "-d", "{}", "URL/g"]],
];

const typedLines: [string, string][] = [
  ["clusters and a method attached", `curl -sSL -XPOST "URL/typed" -d 'x=1' -H "X-Typed: yes"`],
  ["double quotes and escapes", `curl "URL/q?x=\\$1" -H "X-Q: \\"quoted\\" and \\\\" --data "v=it's"`],
];

const filled = (word: string) => word.replace(/^URL/, base).replace(/FILE/, file);

describe("curl and the parser send the same request", () => {
  for (const [name, template] of commandLines) {
    it(name, async () => {
      const words = template.map(filled);
      const got = await curlSends(words);
      await expectSameRequest(parseCurl(shellForm(words)), got);
      await expectSameRequest(parseCurl(promptForm(words)), got);
    });
  }
  for (const [name, template] of typedLines) {
    it(name, async () => {
      const text = template.replace(/URL/g, base);
      const got = await curlSends(await shellSplit(text));
      await expectSameRequest(parseCurl(text), got);
    });
  }
});
