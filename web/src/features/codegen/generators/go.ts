import { fileName, literal, writtenHeaders, type CodeRequest } from "../codeRequest";

const CHECK = ["if err != nil {", "\tpanic(err)", "}"];

function bodyLines(request: CodeRequest, imports: Set<string>): { lines: string[]; value: string } {
  const body = request.body;
  if (body.kind === "text") {
    imports.add("strings");
    const text = /[`\r]/.test(body.text) ? literal(body.text) : `\`${body.text}\``;
    return { lines: [`body := strings.NewReader(${text})`], value: "body" };
  }
  if (body.kind === "file") {
    imports.add("os");
    return { lines: [`body, err := os.Open(${literal(body.path)})`, ...CHECK, "defer body.Close()"], value: "body" };
  }
  if (body.kind === "multipart") {
    imports.add("bytes").add("mime/multipart");
    const lines = ["body := &bytes.Buffer{}", "form := multipart.NewWriter(body)"];
    for (const part of body.parts) {
      if (part.filePath === undefined) {
        lines.push(`form.WriteField(${literal(part.name)}, ${literal(part.value ?? "")})`);
        continue;
      }
      imports.add("os");
      lines.push(
        "{",
        `\tfile, err := os.Open(${literal(part.filePath)})`,
        ...CHECK.map((line) => `\t${line}`),
        `\tpart, _ := form.CreateFormFile(${literal(part.name)}, ${literal(fileName(part.filePath))})`,
        "\tio.Copy(part, file)",
        "\tfile.Close()",
        "}",
      );
    }
    lines.push("form.Close()");
    return { lines, value: "body" };
  }
  return { lines: [], value: "nil" };
}

function clientLines(request: CodeRequest, imports: Set<string>): string[] {
  if (request.followRedirects && !request.insecure) return ["client := &http.Client{}"];
  const lines = ["client := &http.Client{"];
  if (!request.followRedirects) {
    lines.push("\tCheckRedirect: func(req *http.Request, via []*http.Request) error {", "\t\treturn http.ErrUseLastResponse", "\t},");
  }
  if (request.insecure) {
    imports.add("crypto/tls");
    lines.push("\tTransport: &http.Transport{TLSClientConfig: &tls.Config{InsecureSkipVerify: true}},");
  }
  lines.push("}");
  return lines;
}

export function go(request: CodeRequest): string {
  const imports = new Set(["fmt", "io", "net/http"]);
  const body = bodyLines(request, imports);
  const lines = [...body.lines, `req, err := http.NewRequest(${literal(request.method)}, ${literal(request.url)}, ${body.value})`, ...CHECK];
  for (const { key, value } of writtenHeaders(request)) lines.push(`req.Header.Add(${literal(key)}, ${literal(value)})`);
  if (request.body.kind === "multipart") lines.push('req.Header.Set("Content-Type", form.FormDataContentType())');
  lines.push(...clientLines(request, imports), "res, err := client.Do(req)", ...CHECK, "defer res.Body.Close()", "data, _ := io.ReadAll(res.Body)", "fmt.Println(res.Status)", "fmt.Println(string(data))");
  const importBlock = ["import (", ...[...imports].sort().map((name) => `\t${literal(name)}`), ")"];
  return ["package main", "", ...importBlock, "", "func main() {", ...lines.map((line) => `\t${line}`), "}"].join("\n");
}
