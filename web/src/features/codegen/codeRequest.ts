// What every code generator gets: the request as it would be sent.
export type CodeBody =
  | { kind: "none" }
  | { kind: "text"; text: string }
  | { kind: "file"; path: string }
  | { kind: "multipart"; parts: CodePart[] };

export interface CodePart {
  name: string;
  value?: string;
  filePath?: string;
  contentType?: string;
}

export interface CodeRequest {
  method: string;
  url: string;
  headers: { key: string; value: string }[];
  body: CodeBody;
  followRedirects: boolean;
  insecure: boolean;
}

export const fileName = (path: string): string => path.split(/[/\\]/).pop() ?? path;

export const literal = (text: string): string => JSON.stringify(text);

// Single-quoted for a POSIX shell.
export const shellQuote = (text: string): string => `'${text.replace(/'/g, "'\\''")}'`;

// A text body with a JSON content type that parses, as its value.
export function jsonBodyValue(request: CodeRequest): { value: unknown } | null {
  if (request.body.kind !== "text") return null;
  const type = request.headers.find((header) => header.key.toLowerCase() === "content-type")?.value ?? "";
  if (!/json/i.test(type)) return null;
  try {
    return { value: JSON.parse(request.body.text) };
  } catch {
    return null;
  }
}

// Headers to write: a multipart body leaves its Content-Type to the library.
export function writtenHeaders(request: CodeRequest): { key: string; value: string }[] {
  if (request.body.kind !== "multipart") return request.headers;
  return request.headers.filter((header) => header.key.toLowerCase() !== "content-type");
}

export const indentLines = (text: string, pad: string): string => text.split("\n").map((line, index) => (index === 0 ? line : pad + line)).join("\n");
