import { shellQuote, type CodeRequest } from "../codeRequest";

export function curl(request: CodeRequest): string {
  const first = ["curl"];
  if (request.followRedirects) first.push("--location");
  if (request.insecure) first.push("--insecure");
  const hasBody = request.body.kind !== "none";
  if (request.method === "HEAD") first.push("--head");
  else if ((request.method !== "GET" || hasBody) && !(request.method === "POST" && hasBody)) first.push("--request", request.method);
  if (/[{}[\]]/.test(request.url)) first.push("--globoff");
  first.push(shellQuote(request.url));
  const lines = [first.join(" ")];
  for (const { key, value } of request.headers) lines.push(`--header ${shellQuote(value === "" ? `${key};` : `${key}: ${value}`)}`);
  const body = request.body;
  if (body.kind === "text") lines.push(`--data-raw ${shellQuote(body.text)}`);
  if (body.kind === "file") lines.push(`--data-binary ${shellQuote(`@${body.path}`)}`);
  if (body.kind === "multipart") {
    for (const part of body.parts) {
      if (part.filePath !== undefined) {
        const type = part.contentType ? `;type=${part.contentType}` : "";
        lines.push(`--form ${shellQuote(`${part.name}=@"${part.filePath}"${type}`)}`);
      } else lines.push(`--form-string ${shellQuote(`${part.name}=${part.value ?? ""}`)}`);
    }
  }
  return lines.join(" \\\n  ");
}
