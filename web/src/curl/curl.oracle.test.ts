// The parser against curl itself: each command line of the table is run by
// Debian's curl against a loopback recording server, and pasted into the parser
// (in the forms a browser's "Copy as cURL" gives for a Unix shell and for the
// Windows command prompt, and a few as typed by hand). The parsed request is
// built as a send builds it and written out as the core's libcurl puts it on
// the wire; the two requests must match byte for byte (method, target, the
// headers that are not the client's own, body), except for the parts a row
// names, which the parser must have warned about. curlconverter reads the same
// pasted text beside it.
import { execFile } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createServer, type IncomingMessage, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { tmpdir } from "node:os";
import { basename, join, resolve } from "node:path";
import { promisify } from "node:util";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { buildRequest } from "../requests/build";
import type { WireRequest } from "../requests/built";
import { normaliseRequestDocument } from "../requests/document";
import { buildScope } from "../variables";
import { readCurl } from "./parse";

const run = promisify(execFile);
const converterPath = resolve(__dirname, "../../../tests/node_modules/curlconverter/dist/src/index.js");

// What reached a server, or what the parsed request puts on the wire.
interface Wire {
  method: string;
  target: string;
  headers: Record<string, string>;
  body: string[];
}

let server: Server;
let base = "";
let folder = "";
const received: Wire[] = [];

// A multipart body as its parts, each its header lines and content; the boundary left out.
function partsOf(body: Buffer, type: string): string[] {
  const boundary = /boundary=(.+)$/.exec(type)?.[1] ?? "";
  const text = body.toString("latin1");
  return text
    .split(`--${boundary}`)
    .slice(1, -1)
    .map((part) => part.replace(/^\r\n/, "").replace(/\r\n$/, ""));
}

const bodyOf = (body: Buffer, type: string | undefined) => (type?.startsWith("multipart/form-data") ? partsOf(body, type) : body.length === 0 ? [] : [body.toString("latin1")]);

function record(request: IncomingMessage, body: Buffer) {
  const headers: Record<string, string> = {};
  for (let at = 0; at < request.rawHeaders.length; at += 2) headers[request.rawHeaders[at].toLowerCase()] = request.rawHeaders[at + 1];
  received.push({ method: request.method ?? "", target: request.url ?? "", headers, body: bodyOf(body, headers["content-type"]) });
}

const file = (name: string) => join(folder, name);

beforeAll(async () => {
  folder = mkdtempSync(join(tmpdir(), "lk-curl-"));
  writeFileSync(file("lines.txt"), "line one\r\nline two with ü\n");
  writeFileSync(file("plain.txt"), "one line with ü & = +");
  writeFileSync(file("data.json"), '{"a": [1, 2]}');
  server = createServer((request, response) => {
    const chunks: Buffer[] = [];
    request.on("data", (chunk: Buffer) => chunks.push(chunk));
    request.on("end", () => {
      record(request, Buffer.concat(chunks));
      response.end("ok");
    });
  });
  await new Promise<void>((done) => server.listen(0, "127.0.0.1", done));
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

async function curlSends(words: string[]): Promise<Wire> {
  const before = received.length;
  await run("/usr/bin/curl", ["-s", "-o", "/dev/null", ...words]);
  expect(received.length).toBe(before + 1);
  return received[before];
}

const options = { followRedirects: false, verifyTls: true, timeoutMs: 0, httpVersion: "1.1", cookies: true, userAgent: "Larkspire/test", jar: [] };

// libcurl's guess of a file part's type, by the file's extension.
const partTypes: Record<string, string> = { txt: "text/plain", json: "application/octet-stream", html: "text/html", xml: "application/xml", png: "image/png" };

function multipart(request: WireRequest): string[] {
  if (request.body.kind !== "multipart") return [];
  return request.body.parts.map((part) => {
    const name = part.filePath === undefined ? "" : `; filename="${basename(part.filePath)}"`;
    const type = part.contentType ?? (part.filePath === undefined ? null : (partTypes[part.filePath.split(".").pop() ?? ""] ?? "application/octet-stream"));
    const content = part.filePath === undefined ? Buffer.from(part.value ?? "").toString("latin1") : readFileSync(part.filePath).toString("latin1");
    return [`Content-Disposition: form-data; name="${part.name}"${name}`, ...(type ? [`Content-Type: ${type}`] : []), "", content].join("\r\n");
  });
}

// The built request as the core's libcurl writes it.
function wireOf(request: WireRequest): Wire {
  const url = new URL(request.url);
  const headers: Record<string, string> = { accept: "*/*" };
  for (const { key, value } of request.headers) headers[key.trim().toLowerCase()] = value;
  const { body } = request;
  const lines = body.kind === "text" ? [Buffer.from(body.text).toString("latin1")] : body.kind === "file" ? [readFileSync(body.path).toString("latin1")] : multipart(request);
  if (body.kind === "multipart") headers["content-type"] = "multipart/form-data";
  return { method: request.method, target: `${url.pathname}${url.search}`, headers, body: lines.filter((line) => line !== "") };
}

// Headers each client writes of its own; a Content-Type of a form is compared without its boundary.
const ownHeaders = new Set(["host", "user-agent", "content-length", "expect", "accept-encoding"]);

function comparable(wire: Wire): Wire {
  const headers: Record<string, string> = {};
  for (const [name, value] of Object.entries(wire.headers)) {
    if (ownHeaders.has(name) && !(name === "user-agent" && !value.startsWith("curl/") && !value.startsWith("Larkspire"))) continue;
    headers[name] = name === "content-type" && value.startsWith("multipart/form-data") ? "multipart/form-data" : value;
  }
  return { ...wire, headers };
}

// The parts where two requests differ: "method", "target", "header NAME" or "body".
function differences(curl: Wire, ours: Wire): string[] {
  const [a, b] = [comparable(curl), comparable(ours)];
  const found: string[] = [];
  if (a.method !== b.method) found.push("method");
  if (a.target !== b.target) found.push("target");
  const names = [...new Set([...Object.keys(a.headers), ...Object.keys(b.headers)])].sort();
  for (const name of names) if (a.headers[name] !== b.headers[name]) found.push(`header ${name}`);
  if (JSON.stringify(a.body) !== JSON.stringify(b.body)) found.push("body");
  return found;
}

function parsedWire(text: string): { wire: Wire; warnings: string[] } {
  const pasted = readCurl(text);
  expect(pasted, text).not.toBeNull();
  const built = buildRequest(normaliseRequestDocument(pasted!.request), buildScope({}), [], options);
  return { wire: wireOf(built.request), warnings: [...pasted!.warnings, ...built.warnings] };
}

interface Row {
  name: string;
  words: string[];
  // The parts the request cannot carry, each warned about.
  differs?: string[];
  warns?: RegExp;
}

// The words after "curl"; "URL" stands for the recording server, "DIR" for the test's folder.
const rows: Row[] = [
  { name: "a GET with a query", words: ["URL/get?a=1&b=two"] },
  { name: "a method and headers", words: ["-X", "PUT", "-H", "X-One: 1", "-H", "Accept: text/plain", "URL/put"] },
  { name: "form pairs that encode back the same", words: ["-d", "a=1&b=x%20y", "URL/form"] },
  { name: "form pairs with a plus go as written", words: ["-d", "a=1&c=d+e&e=%2f", "URL/plus"] },
  { name: "JSON with its type, quotes, a percent and a line break", words: ["-H", "Content-Type: application/json", "--data-raw", `{"name":"it's \\"quoted\\"","rate":"50%","text":"a\nb"}`, "URL/json"] },
  { name: "JSON data without a type goes as a form, as curl sends it", words: ["-d", '{"a":1}', "URL/dj"] },
  { name: "the json option twice: joined, with both types", words: ["--json", '{"a":[1,2]}', "--json", '{"b":2}', "URL/j"] },
  { name: "the json option from a file", words: ["--json", "@DIR/data.json", "URL/jf"] },
  { name: "data pieces joined", words: ["-d", "first=1", "--data-raw", "second=2", "URL/two"] },
  { name: "data-raw sends the at sign itself", words: ["--data-raw", "@DIR/plain.txt", "URL/raw"] },
  { name: "URL-encoded content, =content and name=content", words: ["--data-urlencode", "plain text!*'()~", "--data-urlencode", "=a b&c", "--data-urlencode", "q=a b", "-d", "x=%41", "URL/enc"] },
  { name: "URL-encoded content of a file", words: ["--data-urlencode", "@DIR/plain.txt", "URL/encf"], differs: ["body"], warns: /plain\.txt is not read/ },
  { name: "URL-encoded content of a file under a name", words: ["--data-urlencode", "n@DIR/plain.txt", "URL/encn"], differs: ["body"], warns: /plain\.txt is not read/ },
  { name: "the get option", words: ["-G", "-d", "q=a%20b", "--data-urlencode", "name=lark spire", "URL/search?z=0"] },
  { name: "query pieces encoded and as written", words: ["--url-query", "q=a b&c", "--url-query", "+r=%41", "-d", "g=1", "URL/uq?z=0"] },
  { name: "basic credentials", words: ["-u", "user:pa ss:word", "URL/auth"] },
  { name: "a bearer token", words: ["--oauth2-bearer", "tok.en-1", "URL/bearer"] },
  { name: "agent, referer, cookie and range", words: ["-A", "Agent/1.0", "-e", "http://from.test/", "-b", "a=1; b=2", "-r", "0-99", "URL/ua"] },
  { name: "an empty header", words: ["-H", "X-Empty;", "URL/e"] },
  { name: "a header taken out that nobody sends", words: ["-H", "X-Gone:", "URL/gone"] },
  { name: "the Accept header taken out", words: ["-H", "Accept:", "URL/noaccept"], differs: ["header accept"], warns: /leave out the “accept” header/ },
  { name: "form fields with a file", words: ["-F", "name=lark", "-F", "doc=@DIR/plain.txt;type=text/plain", "-F", "raw=@DIR/data.json", "--form-string", "note=@not a file", "URL/upload"] },
  { name: "a form value with its type", words: ["-F", 'm={"a":1};type=application/json', "-F", 'q="a;b"', "URL/fm"] },
  { name: "a form file under another name", words: ["-F", "f=@DIR/plain.txt;filename=other.txt", "URL/fn"], differs: ["body"], warns: /not as “other\.txt”/ },
  { name: "a form value read from a file", words: ["-F", "f=<DIR/plain.txt", "URL/lt"], differs: ["body"], warns: /sent as the file/ },
  { name: "a binary body from a file", words: ["--data-binary", "@DIR/lines.txt", "-H", "Content-Type: application/octet-stream", "URL/file"] },
  { name: "a data file without line breaks", words: ["-d", "@DIR/plain.txt", "URL/dfile"], warns: /line breaks/ },
  { name: "a data file with line breaks", words: ["-d", "@DIR/lines.txt", "URL/dlines"], differs: ["body"], warns: /line breaks/ },
  { name: "an upload to a folder URL", words: ["-T", "DIR/plain.txt", "URL/up/"] },
  { name: "an upload to a file URL with the method given", words: ["-T", "DIR/lines.txt", "-X", "POST", "URL/put/name"] },
  { name: "the URL option", words: ["--url", "URL/by-option?x=1"] },
  { name: "insecure, redirects and compression", words: ["-k", "-L", "--compressed", "URL/c"] },
  { name: "a proxy", words: ["-x", "URL", "http://proxied.test/p"], differs: ["target", "header proxy-connection"], warns: /proxy/ },
  { name: "head", words: ["-I", "URL/head"] },
  { name: "an XML patch", words: ["-XPATCH", "-H", "Content-Type: application/xml", "-d", "<a>1</a>", "URL/x"] },
  { name: "a GET with a body", words: ["-X", "GET", "-d", "{}", "URL/g"] },
];

// Commands as browsers copy them and as typed, run by bash.
const typed: Row[] = [
  {
    name: "Chrome's copy of a JSON POST",
    words: [
      `curl 'URL/api/items?page=2' \\
  -H 'accept: application/json, text/plain, */*' \\
  -H 'accept-language: en-US,en;q=0.9,ru;q=0.8' \\
  -H 'content-type: application/json' \\
  -b 'session=abc123; theme=dark' \\
  -H 'origin: http://127.0.0.1:3000' \\
  -H 'referer: http://127.0.0.1:3000/items' \\
  -H 'sec-ch-ua: "Not_A Brand";v="8", "Chromium";v="120"' \\
  -H 'sec-fetch-mode: cors' \\
  -H 'user-agent: Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 Safari/537.36' \\
  --data-raw $'{"name":"it\\'s","n":"50%"}' \\
  --compressed`,
    ],
  },
  {
    name: "Chrome's copy of a GET",
    words: [`curl 'URL/api/items?q=a%20b&tags[]=1' \\
  -H 'accept: */*' \\
  -H 'cache-control: no-cache' \\
  --compressed`],
  },
  {
    name: "Firefox's copy of a form POST",
    words: [
      `curl 'URL/login' -X POST -H 'User-Agent: Mozilla/5.0 (X11; Linux x86_64; rv:121.0) Gecko/20100101 Firefox/121.0' -H 'Accept: text/html,application/xhtml+xml' -H 'Accept-Language: en-US,en;q=0.5' -H 'Accept-Encoding: gzip, deflate, br' -H 'Content-Type: application/x-www-form-urlencoded' -H 'Origin: http://127.0.0.1' -H 'Connection: keep-alive' -H 'Cookie: a=1' -H 'Upgrade-Insecure-Requests: 1' --data-raw 'user=lark&pass=p%40ss+word'`,
    ],
  },
  { name: "clusters and a method attached", words: [`curl -sSL -XPOST "URL/typed" -d 'x=1' -H "X-Typed: yes"`] },
  { name: "double quotes and escapes", words: [`curl "URL/q?x=\\$1" -H "X-Q: \\"quoted\\" and \\\\" --data "v=it's"`] },
];

const filled = (word: string) => word.replace(/^URL/, base).replace(/\bURL\b/g, base).replace(/DIR/g, folder);

function expectSame(row: Row, curl: Wire, text: string) {
  const { wire, warnings } = parsedWire(text);
  expect(differences(curl, wire), JSON.stringify({ curl: comparable(curl), ours: comparable(wire) }, null, 1)).toEqual(row.differs ?? []);
  if (row.warns) expect(warnings.some((warning) => row.warns!.test(warning)), warnings.join("\n")).toBe(true);
  else expect(warnings).toEqual([]);
}

// curlconverter's reading of the pasted text: method, target and the headers it names.
async function converterReads(text: string): Promise<Pick<Wire, "method" | "target" | "headers">> {
  const { toJsonString } = await import(converterPath);
  const read = JSON.parse(toJsonString(text)) as { method: string; raw_url: string; headers?: Record<string, string> };
  const url = new URL(read.raw_url);
  const headers = Object.fromEntries(Object.entries(read.headers ?? {}).map(([name, value]) => [name.toLowerCase(), value]));
  return { method: read.method.toUpperCase(), target: `${url.pathname}${url.search}`, headers };
}

const agreement = { asked: 0, agreed: 0 };

// Where curlconverter reads the text as curl ran it, the parser reads it so too.
async function expectConverterAgrees(curl: Wire, text: string) {
  const converter = await converterReads(text);
  const { wire } = parsedWire(text);
  const points: [string, string | undefined, string | undefined, string | undefined][] = [
    ["method", curl.method, converter.method, wire.method],
    ["target", curl.target, converter.target, wire.target],
    ...Object.entries(converter.headers).map(([name, value]): [string, string | undefined, string | undefined, string | undefined] => [`header ${name}`, curl.headers[name], value, wire.headers[name]]),
  ];
  for (const [point, fromCurl, fromConverter, fromParser] of points) {
    agreement.asked++;
    if (fromConverter !== fromCurl) continue;
    agreement.agreed++;
    expect(fromParser, point).toBe(fromConverter);
  }
}

describe("curl and the parser send the same request", () => {
  for (const row of rows) {
    it(row.name, async () => {
      const words = row.words.map(filled);
      const curl = await curlSends(words);
      expectSame(row, curl, shellForm(words));
      expectSame(row, curl, promptForm(words));
      await expectConverterAgrees(curl, shellForm(words));
    });
  }
  for (const row of typed) {
    it(row.name, async () => {
      const text = filled(row.words[0]);
      const curl = await curlSends(await shellSplit(text));
      expectSame(row, curl, text);
      await expectConverterAgrees(curl, text);
    });
  }
  it("curlconverter reads most of the points as curl does", () => {
    expect(agreement.asked).toBeGreaterThan(100);
    expect(agreement.agreed / agreement.asked).toBeGreaterThan(0.8);
  });
});
