import { fileName, writtenHeaders, type CodeRequest } from "../codeRequest";

const quote = (text: string) => `'${text.replace(/[\\']/g, (char) => `\\${char}`)}'`;

function headerLines(request: CodeRequest): string[] {
  const groups = new Map<string, { name: string; values: string[] }>();
  for (const { key, value } of writtenHeaders(request)) {
    const group = groups.get(key.toLowerCase());
    if (group) group.values.push(value);
    else groups.set(key.toLowerCase(), { name: key, values: [value] });
  }
  if (groups.size === 0) return [];
  const lines = ["    'headers' => ["];
  for (const { name, values } of groups.values()) {
    const value = values.length === 1 ? quote(values[0]) : `[${values.map(quote).join(", ")}]`;
    lines.push(`        ${quote(name)} => ${value},`);
  }
  lines.push("    ],");
  return lines;
}

function bodyLines(request: CodeRequest): string[] {
  const body = request.body;
  if (body.kind === "text") return [`    'body' => ${quote(body.text)},`];
  if (body.kind === "file") return [`    'body' => fopen(${quote(body.path)}, 'rb'),`];
  if (body.kind !== "multipart") return [];
  const lines = ["    'multipart' => ["];
  for (const part of body.parts) {
    const entry = [`'name' => ${quote(part.name)}`];
    if (part.filePath !== undefined) entry.push(`'contents' => fopen(${quote(part.filePath)}, 'rb')`, `'filename' => ${quote(fileName(part.filePath))}`);
    else entry.push(`'contents' => ${quote(part.value ?? "")}`);
    if (part.contentType) entry.push(`'headers' => ['Content-Type' => ${quote(part.contentType)}]`);
    lines.push(`        [${entry.join(", ")}],`);
  }
  lines.push("    ],");
  return lines;
}

export function php(request: CodeRequest): string {
  const options = ["    'http_errors' => false,"];
  if (!request.followRedirects) options.push("    'allow_redirects' => false,");
  if (request.insecure) options.push("    'verify' => false,");
  options.push(...headerLines(request), ...bodyLines(request));
  return [
    "<?php",
    "require __DIR__ . '/vendor/autoload.php';",
    "",
    "$client = new \\GuzzleHttp\\Client();",
    `$response = $client->request(${quote(request.method)}, ${quote(request.url)}, [`,
    ...options,
    "]);",
    "echo $response->getStatusCode(), PHP_EOL, (string) $response->getBody(), PHP_EOL;",
  ].join("\n");
}
