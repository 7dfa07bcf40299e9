// Checks one answer against the schema of its operation's matching response.
import type { ResponseMeta } from "../../core/contract";
import { translate } from "../../i18n";
import type { TestResult } from "../../stores/tabs";
import { checkInWorker, CHECK_LIMIT_MS, type CheckOutcome } from "./client";
import { errorsText } from "./messages";
import { isModern, schemaDocument } from "./schemaDocument";
import type { FoundOperation, Schema } from "./types";

export function responseKey(responses: Record<string, unknown>, status: number): string | null {
  const keys = Object.keys(responses);
  const exact = keys.find((key) => key === String(status));
  if (exact) return exact;
  const kind = `${Math.floor(status / 100)}XX`;
  return keys.find((key) => key.toUpperCase() === kind) ?? keys.find((key) => key === "default") ?? null;
}

export const isJsonLike = (type: string): boolean => type.startsWith("application/json") || type.includes("+json") || type === "*/*";

// The media type of the description that answers a content type, or null.
export function mediaTypeFor(types: string[], contentType: string): string | null {
  const wanted = contentType.split(";")[0].trim().toLowerCase();
  const same = types.find((type) => type.toLowerCase() === wanted);
  if (same) return same;
  if (wanted) {
    const wildcard = types.find((type) => type.endsWith("/*") && type !== "*/*" && wanted.startsWith(type.slice(0, -1).toLowerCase()));
    if (wildcard) return wildcard;
  }
  const any = types.find((type) => type === "*/*");
  if (any) return any;
  if (wanted && isJsonLike(wanted)) return types.find((type) => isJsonLike(type.toLowerCase())) ?? null;
  if (!wanted) return types[0] ?? null;
  return null;
}

const result = (name: string, status: TestResult["status"], error?: string): TestResult => ({ name, source: "OpenAPI", status, ...(error ? { error } : {}) });

export interface CheckContext {
  generation: number;
  validate?: (request: Parameters<typeof checkInWorker>[0]) => Promise<CheckOutcome>;
}

export async function checkResponse(found: FoundOperation, meta: ResponseMeta, body: string, context: CheckContext): Promise<TestResult> {
  const operation = `${found.op.method.toUpperCase()} ${found.op.path}`;
  const responses = found.op.responses ?? {};
  const key = responseKey(responses, meta.status);
  if (key === null) return result(translate("Matches the schema of {operation}", { operation }), "skipped", translate("The description has no response {status}.", { status: String(meta.status) }));
  const name = translate("Matches the schema of {operation}", { operation: `${operation} → ${key}` });
  const media = responses[key] ?? {};
  const types = Object.keys(media);
  if (types.length === 0) {
    return body.trim() === "" ? result(name, "passed") : result(name, "skipped", translate("The description gives the response {code} no body.", { code: key }));
  }
  const chosen = mediaTypeFor(types, meta.contentType ?? "");
  if (chosen === null) {
    const type = (meta.contentType ?? "").split(";")[0].trim() || translate("no Content-Type");
    return result(name, "failed", translate("The description has no {type} for {code}, only {types}.", { type, code: key, types: types.join(", ") }));
  }
  if (!isJsonLike(chosen.toLowerCase())) return result(name, "skipped", translate("Only JSON bodies are checked: this one is {type}.", { type: chosen }));
  const document = schemaDocument(media[chosen] as Schema, found.schemas);
  const checkKey = [found.collectionId, context.generation, `${found.op.method} ${found.op.path}`, key, chosen].join("|");
  const outcome = await (context.validate ?? checkInWorker)({ key: checkKey, document, modern: isModern(found.schemas), text: body });
  if ("timedOut" in outcome) return result(name, "failed", translate("the check took more than {seconds} s", { seconds: String(CHECK_LIMIT_MS / 1000) }));
  if ("notJson" in outcome) return result(name, "failed", translate("The body is not JSON."));
  if ("failure" in outcome) return result(name, "skipped", translate("The schema cannot be read: {error}", { error: outcome.failure }));
  if (outcome.errors.length === 0) return result(name, "passed");
  return result(name, "failed", errorsText(outcome.errors));
}
