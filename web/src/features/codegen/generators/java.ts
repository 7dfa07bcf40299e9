// Java's HttpClient and OkHttp share the class around the lines and the TLS setup.
import { fileName, literal, writtenHeaders, type CodeRequest } from "../codeRequest";

const RESTRICTED = ["connection", "content-length", "expect", "host", "upgrade"];
const TLS_IMPORTS = ["java.security.cert.X509Certificate", "javax.net.ssl.SSLContext", "javax.net.ssl.TrustManager", "javax.net.ssl.X509TrustManager"];
const TLS_LINES = ['var tls = SSLContext.getInstance("TLS");', "var trust = trustAll();", "tls.init(null, new TrustManager[] { trust }, null);"];
const TRUST_ALL = [
  "    private static X509TrustManager trustAll() {",
  "        return new X509TrustManager() {",
  "            public X509Certificate[] getAcceptedIssuers() { return new X509Certificate[0]; }",
  "            public void checkClientTrusted(X509Certificate[] chain, String type) {}",
  "            public void checkServerTrusted(X509Certificate[] chain, String type) {}",
  "        };",
  "    }",
];

function wrapInClass(imports: string[], lines: string[], insecure: boolean): string {
  const body = lines.map((line) => (line === "" ? "" : `        ${line}`));
  const out = [...imports.map((name) => `import ${name};`), "", "public class Main {", "    public static void main(String[] args) throws Exception {", ...body, "    }"];
  if (insecure) out.push("", ...TRUST_ALL);
  out.push("}");
  return out.join("\n");
}

const headName = (text: string) => text.replace(/[\r\n]/g, "").replace(/[\\"]/g, (char) => `\\${char}`);

function formLines(request: CodeRequest): string[] {
  if (request.body.kind !== "multipart") return [];
  const lines = ['var boundary = "Larkspire-" + UUID.randomUUID();', "var parts = new ArrayList<HttpRequest.BodyPublisher>();"];
  for (const part of request.body.parts) {
    let head = `Content-Disposition: form-data; name="${headName(part.name)}"`;
    if (part.filePath !== undefined) {
      head += `; filename="${headName(fileName(part.filePath))}"\r\nContent-Type: ${(part.contentType ?? "application/octet-stream").replace(/[\r\n]/g, "")}`;
    } else if (part.contentType) head += `\r\nContent-Type: ${part.contentType.replace(/[\r\n]/g, "")}`;
    lines.push(`parts.add(HttpRequest.BodyPublishers.ofString("--" + boundary + "\\r\\n" + ${literal(`${head}\r\n\r\n`)}));`);
    if (part.filePath !== undefined) lines.push(`parts.add(HttpRequest.BodyPublishers.ofFile(Path.of(${literal(part.filePath)})));`, 'parts.add(HttpRequest.BodyPublishers.ofString("\\r\\n"));');
    else lines.push(`parts.add(HttpRequest.BodyPublishers.ofString(${literal(`${part.value ?? ""}\r\n`)}));`);
  }
  lines.push('parts.add(HttpRequest.BodyPublishers.ofString("--" + boundary + "--\\r\\n"));');
  return lines;
}

function publisher(request: CodeRequest): string {
  const body = request.body;
  if (body.kind === "text") return `HttpRequest.BodyPublishers.ofString(${literal(body.text)})`;
  if (body.kind === "file") return `HttpRequest.BodyPublishers.ofFile(Path.of(${literal(body.path)}))`;
  if (body.kind === "multipart") return "HttpRequest.BodyPublishers.concat(parts.toArray(HttpRequest.BodyPublisher[]::new))";
  return "HttpRequest.BodyPublishers.noBody()";
}

export function javaHttpClient(request: CodeRequest): string {
  const imports = ["java.net.URI", "java.net.http.HttpClient", "java.net.http.HttpRequest", "java.net.http.HttpResponse"];
  if (request.insecure) imports.push(...TLS_IMPORTS);
  const body = request.body;
  const hasFile = body.kind === "file" || (body.kind === "multipart" && body.parts.some((part) => part.filePath !== undefined));
  if (hasFile) imports.push("java.nio.file.Path");
  if (body.kind === "multipart") imports.push("java.util.ArrayList", "java.util.UUID");
  const headers = writtenHeaders(request);
  const lines: string[] = [];
  const restricted = [...new Set(headers.map((header) => header.key.toLowerCase()).filter((key) => RESTRICTED.includes(key)))];
  if (restricted.length > 0) lines.push(`System.setProperty("jdk.httpclient.allowRestrictedHeaders", ${literal(restricted.join(","))});`);
  if (request.insecure) lines.push('System.setProperty("jdk.internal.httpclient.disableHostnameVerification", "true");', ...TLS_LINES);
  const redirect = request.followRedirects ? "NORMAL" : "NEVER";
  lines.push(`var client = HttpClient.newBuilder().followRedirects(HttpClient.Redirect.${redirect})${request.insecure ? ".sslContext(tls)" : ""}.build();`);
  lines.push(...formLines(request));
  lines.push(`var request = HttpRequest.newBuilder(URI.create(${literal(request.url)}))`);
  for (const { key, value } of headers) lines.push(`        .header(${literal(key)}, ${literal(value)})`);
  if (body.kind === "multipart") lines.push('        .header("Content-Type", "multipart/form-data; boundary=" + boundary)');
  lines.push(`        .method(${literal(request.method)}, ${publisher(request)})`, "        .build();");
  lines.push("var response = client.send(request, HttpResponse.BodyHandlers.ofString());", "System.out.println(response.statusCode());", "System.out.println(response.body());");
  return wrapInClass(imports, lines, request.insecure);
}

const NEEDS_BODY = ["POST", "PUT", "PATCH", "PROPPATCH", "REPORT"];

function okBody(request: CodeRequest, lines: string[]): string {
  const body = request.body;
  const method = request.method.toUpperCase();
  if (body.kind !== "none" && (method === "GET" || method === "HEAD")) {
    lines.push("// OkHttp only accepts GET and HEAD without a request body. Use Java HttpClient to send the body.");
    return "null";
  }
  if (body.kind === "text") return `RequestBody.create(${literal(body.text)}, (MediaType) null)`;
  if (body.kind === "file") return `RequestBody.create(new File(${literal(body.path)}), (MediaType) null)`;
  if (body.kind === "multipart") {
    lines.push("var form = new MultipartBody.Builder().setType(MultipartBody.FORM);");
    for (const part of body.parts) {
      if (part.filePath !== undefined) {
        const type = literal(part.contentType ?? "application/octet-stream");
        lines.push(`form.addFormDataPart(${literal(part.name)}, ${literal(fileName(part.filePath))}, RequestBody.create(new File(${literal(part.filePath)}), MediaType.get(${type})));`);
      } else if (part.contentType) {
        lines.push(`form.addFormDataPart(${literal(part.name)}, null, RequestBody.create(${literal(part.value ?? "")}, MediaType.get(${literal(part.contentType)})));`);
      } else lines.push(`form.addFormDataPart(${literal(part.name)}, ${literal(part.value ?? "")});`);
    }
    return "form.build()";
  }
  return NEEDS_BODY.includes(method) ? 'RequestBody.create("", (MediaType) null)' : "null";
}

export function okhttp(request: CodeRequest): string {
  const imports = ["okhttp3.MediaType", "okhttp3.OkHttpClient", "okhttp3.Request", "okhttp3.RequestBody"];
  const body = request.body;
  if (body.kind === "file" || (body.kind === "multipart" && body.parts.some((part) => part.filePath !== undefined))) imports.push("java.io.File");
  if (body.kind === "multipart") imports.push("okhttp3.MultipartBody");
  if (request.insecure) imports.push(...TLS_IMPORTS);
  const lines: string[] = [];
  const bodyValue = okBody(request, lines);
  if (request.insecure) lines.push(...TLS_LINES);
  lines.push(`var client = new OkHttpClient.Builder().followRedirects(${request.followRedirects})`);
  if (request.insecure) lines.push("        .sslSocketFactory(tls.getSocketFactory(), trust)", "        .hostnameVerifier((host, session) -> true)");
  lines.push("        .build();", `var request = new Request.Builder().url(${literal(request.url)})`);
  for (const { key, value } of writtenHeaders(request)) lines.push(`        .addHeader(${literal(key)}, ${literal(value)})`);
  lines.push(`        .method(${literal(request.method)}, ${bodyValue})`, "        .build();");
  lines.push("try (var response = client.newCall(request).execute()) {", "    System.out.println(response.code());");
  lines.push("    if (response.body() != null) System.out.println(response.body().string());");
  lines.push("}");
  return wrapInClass(imports, lines, request.insecure);
}
