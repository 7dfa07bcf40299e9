import { fileName, literal, writtenHeaders, type CodeRequest } from "../codeRequest";

const isContentHeader = (key: string) => /^content-/i.test(key) || ["expires", "last-modified", "allow"].includes(key.toLowerCase());

function contentLines(request: CodeRequest): string[] {
  const body = request.body;
  if (body.kind === "text") return [`request.Content = new ByteArrayContent(Encoding.UTF8.GetBytes(${literal(body.text)}));`];
  if (body.kind === "file") return [`request.Content = new StreamContent(File.OpenRead(${literal(body.path)}));`];
  if (body.kind !== "multipart") return [];
  const lines = ["var form = new MultipartFormDataContent();", "request.Content = form;"];
  body.parts.forEach((part, index) => {
    const name = `part${index + 1}`;
    if (part.filePath !== undefined) {
      lines.push(`var ${name} = new StreamContent(File.OpenRead(${literal(part.filePath)}));`);
      lines.push(`${name}.Headers.ContentType = MediaTypeHeaderValue.Parse(${literal(part.contentType ?? "application/octet-stream")});`);
      lines.push(`form.Add(${name}, ${literal(part.name)}, ${literal(fileName(part.filePath))});`);
    } else {
      lines.push(`var ${name} = new ByteArrayContent(Encoding.UTF8.GetBytes(${literal(part.value ?? "")}));`);
      if (part.contentType) lines.push(`${name}.Headers.ContentType = MediaTypeHeaderValue.Parse(${literal(part.contentType)});`);
      lines.push(`form.Add(${name}, ${literal(part.name)});`);
    }
  });
  return lines;
}

export function csharp(request: CodeRequest): string {
  const handler = [`    AllowAutoRedirect = ${request.followRedirects},`];
  if (request.insecure) handler.push("    ServerCertificateCustomValidationCallback = HttpClientHandler.DangerousAcceptAnyServerCertificateValidator,");
  const lines = [
    "using System;",
    "using System.IO;",
    "using System.Net.Http;",
    "using System.Net.Http.Headers;",
    "using System.Text;",
    "",
    "using var handler = new HttpClientHandler",
    "{",
    ...handler,
    "};",
    "using var client = new HttpClient(handler);",
    `using var request = new HttpRequestMessage(new HttpMethod(${literal(request.method)}), ${literal(request.url)});`,
  ];
  const headers = writtenHeaders(request);
  if (request.body.kind === "none" && headers.some((header) => isContentHeader(header.key))) lines.push("request.Content = new ByteArrayContent(Array.Empty<byte>());");
  lines.push(...contentLines(request));
  for (const { key, value } of headers) {
    const target = isContentHeader(key) ? "request.Content.Headers" : "request.Headers";
    lines.push(`${target}.TryAddWithoutValidation(${literal(key)}, ${literal(value)});`);
  }
  lines.push("", "using var response = await client.SendAsync(request);", "Console.WriteLine((int)response.StatusCode);", "Console.WriteLine(await response.Content.ReadAsStringAsync());");
  return lines.join("\n");
}
