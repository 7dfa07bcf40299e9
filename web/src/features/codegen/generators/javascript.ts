// fetch and axios share the body rules.
import { fileName, indentLines, jsonBodyValue, literal, writtenHeaders, type CodeRequest } from "../codeRequest";

interface JsBody {
  imports: string[];
  prepare: string[];
  value: string | null;
}

function jsBody(request: CodeRequest, jsonAsValue: boolean): JsBody {
  const body = request.body;
  const json = jsonBodyValue(request);
  if (json) {
    const pretty = indentLines(JSON.stringify(json.value, null, 2), "  ");
    return { imports: [], prepare: [], value: jsonAsValue ? pretty : `JSON.stringify(${pretty})` };
  }
  if (body.kind === "text") return { imports: [], prepare: [], value: literal(body.text) };
  if (body.kind === "file") return { imports: ['import { readFile } from "node:fs/promises";'], prepare: [], value: `await readFile(${literal(body.path)})` };
  if (body.kind === "multipart") {
    const prepare = ["const form = new FormData();"];
    let files = false;
    for (const part of body.parts) {
      if (part.filePath !== undefined) {
        files = true;
        const type = part.contentType ? `, { type: ${literal(part.contentType)} }` : "";
        prepare.push(`form.append(${literal(part.name)}, await openAsBlob(${literal(part.filePath)}${type}), ${literal(fileName(part.filePath))});`);
      } else prepare.push(`form.append(${literal(part.name)}, ${literal(part.value ?? "")});`);
    }
    return { imports: files ? ['import { openAsBlob } from "node:fs";'] : [], prepare, value: "form" };
  }
  return { imports: [], prepare: [], value: null };
}

function headerBlock(request: CodeRequest): string[] {
  const headers = writtenHeaders(request);
  if (headers.length === 0) return [];
  return ["  headers: {", ...headers.map(({ key, value }) => `    ${literal(key)}: ${literal(value)},`), "  },"];
}

function assemble(imports: string[], prepare: string[], call: string[]): string {
  const lines: string[] = [];
  if (imports.length > 0) lines.push(...imports, "");
  if (prepare.length > 0) lines.push(...prepare, "");
  return [...lines, ...call].join("\n");
}

export function fetchCode(request: CodeRequest): string {
  const body = jsBody(request, false);
  const options = [`  method: ${literal(request.method)},`, ...headerBlock(request)];
  if (body.value !== null) options.push(`  body: ${body.value},`);
  if (!request.followRedirects) options.push('  redirect: "manual",');
  const prepare = request.insecure ? ["// TLS certificates are not checked: run with NODE_TLS_REJECT_UNAUTHORIZED=0.", ...body.prepare] : body.prepare;
  return assemble(body.imports, prepare, [`const response = await fetch(${literal(request.url)}, {`, ...options, "});", "console.log(response.status, await response.text());"]);
}

export function axiosCode(request: CodeRequest): string {
  const body = jsBody(request, true);
  const imports = ['import axios from "axios";', ...body.imports, ...(request.insecure ? ['import https from "node:https";'] : [])];
  const options = [`  method: ${literal(request.method.toLowerCase())},`, `  url: ${literal(request.url)},`, ...headerBlock(request)];
  if (body.value !== null) options.push(`  data: ${body.value},`);
  if (!request.followRedirects) options.push("  maxRedirects: 0,");
  if (request.insecure) options.push("  httpsAgent: new https.Agent({ rejectUnauthorized: false }),");
  options.push("  validateStatus: () => true,");
  return assemble(imports, body.prepare, ["const response = await axios({", ...options, "});", "console.log(response.status, response.data);"]);
}
