import { fileName, jsonBodyValue, literal, writtenHeaders, type CodeRequest } from "../codeRequest";

const SHORT = new Set(["GET", "POST", "PUT", "PATCH", "DELETE", "HEAD", "OPTIONS"]);

function pythonValue(value: unknown, pad: string): string {
  if (value === null) return "None";
  if (value === true) return "True";
  if (value === false) return "False";
  if (typeof value === "number") return String(value);
  if (typeof value === "string") return literal(value);
  const inner = `${pad}    `;
  if (Array.isArray(value)) {
    if (value.length === 0) return "[]";
    return `[\n${value.map((item) => `${inner}${pythonValue(item, inner)},`).join("\n")}\n${pad}]`;
  }
  const entries = Object.entries(value as Record<string, unknown>);
  if (entries.length === 0) return "{}";
  return `{\n${entries.map(([key, item]) => `${inner}${literal(key)}: ${pythonValue(item, inner)},`).join("\n")}\n${pad}}`;
}

export function python(request: CodeRequest): string {
  const method = request.method.toUpperCase();
  const call = SHORT.has(method) ? `requests.${method.toLowerCase()}(` : `requests.request(${literal(request.method)}, `;
  const args = [`    ${literal(request.url)},`];
  const headers = writtenHeaders(request);
  if (headers.length > 0) args.push("    headers={", ...headers.map(({ key, value }) => `        ${literal(key)}: ${literal(value)},`), "    },");
  const body = request.body;
  const json = jsonBodyValue(request);
  if (json) args.push(`    json=${pythonValue(json.value, "    ")},`);
  else if (body.kind === "text") args.push(`    data=${literal(body.text)},`);
  else if (body.kind === "file") args.push(`    data=open(${literal(body.path)}, "rb"),`);
  else if (body.kind === "multipart") {
    args.push("    files=[");
    for (const part of body.parts) {
      if (part.filePath !== undefined) {
        const type = part.contentType ? `, ${literal(part.contentType)}` : "";
        args.push(`        (${literal(part.name)}, (${literal(fileName(part.filePath))}, open(${literal(part.filePath)}, "rb")${type})),`);
      } else args.push(`        (${literal(part.name)}, (None, ${literal(part.value ?? "")})),`);
    }
    args.push("    ],");
  }
  if (!request.followRedirects) args.push("    allow_redirects=False,");
  if (request.insecure) args.push("    verify=False,");
  return ["import requests", "", `response = ${call}`, ...args, ")", "print(response.status_code, response.text)"].join("\n");
}
