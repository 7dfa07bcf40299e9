import { shellQuote, type CodeRequest } from "../codeRequest";

export function httpie(request: CodeRequest): string {
  const words = ["http"];
  if (request.followRedirects) words.push("--follow");
  if (request.insecure) words.push("--verify=no");
  const body = request.body;
  if (body.kind === "multipart") words.push("--multipart");
  if (body.kind === "text") words.push("--raw", shellQuote(body.text));
  words.push(request.method.toUpperCase(), shellQuote(request.url));
  for (const { key, value } of request.headers) words.push(shellQuote(`${key}:${value}`));
  if (body.kind === "multipart") {
    for (const part of body.parts) {
      words.push(part.filePath !== undefined ? shellQuote(`${part.name}@${part.filePath}`) : shellQuote(`${part.name}=${part.value ?? ""}`));
    }
  }
  let text = words.join(" \\\n  ");
  if (body.kind === "file") text += ` \\\n  < ${shellQuote(body.path)}`;
  return text;
}
