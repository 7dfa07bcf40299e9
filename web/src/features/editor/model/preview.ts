// The built request as the preview shows it: every header that goes out, the
// implicit ones the core adds included, and the body as sent. Secret values are
// masked unless shown: the values of secret variables wherever they occur (as
// typed or percent-encoded), and the whole value of a sensitive header (an
// authorization keeps its scheme word).
import type { BuiltRequest, OutBody } from "../../../requests";
import { isSensitiveHeader, maskedPreview, type SecretValue } from "../../../stores/vault";

export interface PreviewHeader {
  key: string;
  value: string;
  // Where an added header comes from ("Auth", "Body", "From URL"...); none for the user's own.
  note?: string;
  implicit: boolean;
}

export type PreviewBody = { kind: "none" } | { kind: "text"; text: string } | { kind: "parts"; parts: { name: string; value: string; file: boolean; contentType?: string }[] } | { kind: "file"; path: string };

export interface RequestPreview {
  method: string;
  url: string;
  headers: PreviewHeader[];
  body: PreviewBody;
  warnings: string[];
}

function maskIn(text: string, secrets: SecretValue[]): string {
  let masked = text;
  for (const { value } of secrets) {
    for (const form of new Set([value, encodeURIComponent(value)])) masked = masked.split(form).join(maskedPreview(value));
  }
  return masked;
}

function maskHeader(key: string, value: string, secrets: SecretValue[]): string {
  if (!isSensitiveHeader(key) || value === "") return maskIn(value, secrets);
  const scheme = /^(Bearer|Basic|Digest|Token) (.+)$/i.exec(value);
  return scheme ? `${scheme[1]} ${maskedPreview(scheme[2])}` : maskedPreview(value);
}

function bodyOf(body: OutBody, mask: (text: string) => string): PreviewBody {
  switch (body.kind) {
    case "text":
      return { kind: "text", text: mask(body.text) };
    case "multipart":
      return { kind: "parts", parts: body.parts.map((part) => ({ name: part.name, value: part.filePath ?? mask(part.value ?? ""), file: part.filePath !== undefined, contentType: part.contentType })) };
    case "file":
      return { kind: "file", path: body.path };
    default:
      return { kind: "none" };
  }
}

// `secrets`: the scope's secret values (`secretValues`), or none to show everything.
export function requestPreview(built: BuiltRequest, secrets: SecretValue[] | null): RequestPreview {
  const shown = secrets ?? [];
  const noteOf = (key: string, value: string) => built.autoHeaders.find((header) => !header.implicit && header.key === key && header.value === value)?.note;
  const value = (key: string, text: string) => (secrets ? maskHeader(key, text, shown) : text);
  const sent = built.request.headers.map(({ key, value: text }) => ({ key, value: value(key, text), note: noteOf(key, text), implicit: false }));
  const implicit = built.autoHeaders.filter((header) => header.implicit).map((header) => ({ key: header.key, value: value(header.key, header.value), note: header.note, implicit: true }));
  return {
    method: built.request.method,
    url: maskIn(built.request.url, shown),
    headers: [...sent, ...implicit],
    body: bodyOf(built.request.body, (text) => maskIn(text, shown)),
    warnings: built.warnings,
  };
}
