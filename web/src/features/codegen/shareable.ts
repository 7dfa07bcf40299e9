// The request as Copy as code writes it. Without "Include secret values" every
// secret stays a {{name}} reference or becomes a placeholder named after its place.
import { parseJson } from "../../json/parse";
import { compactJson } from "../../json/print";
import type { JsonNode } from "../../json/tree";
import type { AuthLink } from "../../requests/auth";
import { buildRequest } from "../../requests/build";
import type { BuildOptions, BuiltRequest } from "../../requests/built";
import type { Auth, RequestDocument } from "../../requests/document";
import { hideSecrets, isSecretName, isSensitiveHeader, secretValues, type SecretValue } from "../../stores/vault/secrets";
import type { VariableScope } from "../../variables/scope";
import type { CodeRequest } from "./codeRequest";

const WHOLE_REFERENCE = /^\{\{[^{}]+\}\}$/;
const REFERENCE = /\{\{([^{}]+)\}\}/g;

export const placeholder = (label: string): string => `{{${label.replace(/[^A-Za-z0-9_.:-]/g, "_") || "secret"}}}`;

class Masking {
  readonly protectedNames = new Set<string>();

  constructor(readonly secrets: SecretValue[]) {}

  keep(value: string, label: string): string {
    if (WHOLE_REFERENCE.test(value.trim())) return value;
    const text = placeholder(label);
    this.protectedNames.add(text.slice(2, -2));
    return text;
  }

  protectReferences(text: string) {
    for (const match of text.matchAll(REFERENCE)) this.protectedNames.add(match[1].trim());
  }

  header(key: string, value: string): string {
    if (WHOLE_REFERENCE.test(value.trim())) return value;
    const name = key.trim().toLowerCase();
    if (name === "authorization" || name === "proxy-authorization") {
      const scheme = /^(bearer|basic)\s+(\S.*)$/i.exec(value.trim());
      if (scheme) return `${scheme[1]} ${this.keep(scheme[2], /^bearer$/i.test(scheme[1]) ? "bearerToken" : "basicCredentials")}`;
    }
    if (isSensitiveHeader(key)) {
      this.protectReferences(value);
      return this.keep(value, name);
    }
    return value;
  }

  auth(auth: Partial<Auth> | null | undefined): Partial<Auth> | null | undefined {
    if (!auth) return auth;
    if (auth.type === "bearer") return { ...auth, bearerToken: this.keep(auth.bearerToken ?? "", "bearerToken") };
    if (auth.type === "basic") return { ...auth, basicUsername: "", basicPassword: "" };
    if (auth.type === "apikey") return { ...auth, apikeyValue: this.keep(auth.apikeyValue ?? "", "apiKey") };
    return auth;
  }

  // "name=value" pairs whose decoded name is secret-like keep their value under that name.
  pairs(text: string): string {
    return text
      .split("&")
      .map((pair) => {
        const at = pair.indexOf("=");
        if (at < 0) return pair;
        const name = decodeOr(pair.slice(0, at));
        return isSecretName(name) ? `${pair.slice(0, at)}=${this.keep(decodeOr(pair.slice(at + 1)), name)}` : pair;
      })
      .join("&");
  }

  url(url: string): string {
    const withoutUser = url.replace(/^([a-z][a-z0-9+.-]*:\/\/)([^@/?#]*)@/i, (_all, scheme: string, user: string) => `${scheme}${this.keep(decodeOr(user), "urlCredentials")}@`);
    const plain = withoutUser.replace(/%7B%7B(.*?)%7D%7D/gi, (_all, name: string) => `{{${decodeOr(name)}}}`);
    const query = plain.indexOf("?");
    if (query < 0) return plain;
    const hash = plain.indexOf("#", query);
    const end = hash < 0 ? plain.length : hash;
    return plain.slice(0, query + 1) + this.pairs(plain.slice(query + 1, end)) + plain.slice(end);
  }

  json(node: JsonNode): JsonNode {
    if (node.type === "array") return { type: "array", items: node.items.map((item) => this.json(item)) };
    if (node.type !== "object") return node;
    return {
      type: "object",
      members: node.members.map(([key, value]) => {
        const scalar = value.type === "string" || value.type === "number" || value.type === "boolean";
        if (scalar && isSecretName(key)) return [key, { type: "string", value: value.type === "string" ? this.keep(value.value, key) : placeholder(key) }];
        return [key, this.json(value)];
      }),
    };
  }
}

function decodeOr(text: string): string {
  try {
    return decodeURIComponent(text);
  } catch {
    return text;
  }
}

export function codeRequestOf(built: BuiltRequest): CodeRequest {
  const { method, url, headers, body, options } = built.request;
  return { method, url, headers, body, followRedirects: options.followRedirects, insecure: !options.verifyTls };
}

function contentType(request: CodeRequest): string {
  return request.headers.find((header) => header.key.toLowerCase() === "content-type")?.value ?? "";
}

function maskBody(request: CodeRequest, masking: Masking): CodeRequest["body"] {
  const body = request.body;
  if (body.kind === "multipart") {
    return { kind: "multipart", parts: body.parts.map((part) => (part.value !== undefined && isSecretName(part.name) ? { ...part, value: masking.keep(part.value, part.name) } : part)) };
  }
  if (body.kind !== "text") return body;
  const type = contentType(request);
  if (/x-www-form-urlencoded/i.test(type)) return { kind: "text", text: masking.pairs(body.text) };
  if (/json/i.test(type)) {
    try {
      return { kind: "text", text: compactJson(masking.json(parseJson(body.text))) };
    } catch {
      return body;
    }
  }
  return body;
}

export function shareableRequest(request: RequestDocument, scope: VariableScope, authChain: AuthLink[], options: BuildOptions, withSecrets: boolean): CodeRequest {
  if (withSecrets) return codeRequestOf(buildRequest(request, scope, authChain, options));
  const masking = new Masking(secretValues(scope));
  const draft: RequestDocument = {
    ...request,
    auth: masking.auth(request.auth) as RequestDocument["auth"],
    headers: request.headers.map((row) => ({ ...row, value: masking.header(row.key, row.value ?? "") })),
  };
  const chain = authChain.map((link) => ({ ...link, auth: masking.auth(link.auth) }));
  const keepSecret = (variable: { name: string; secret: boolean }) => masking.protectedNames.has(variable.name) || variable.secret || isSecretName(variable.name);
  const resolve = (text: string) => hideSecrets(scope.resolve(text, keepSecret), masking.secrets);
  const built = codeRequestOf(buildRequest(draft, scope, chain, options, resolve));
  const masked = { ...built, url: masking.url(built.url), headers: built.headers.map(({ key, value }) => ({ key, value: masking.header(key, value) })) };
  return { ...masked, body: maskBody(masked, masking) };
}
