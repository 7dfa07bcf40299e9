// What scripts are handed of a send: the cookies for its URL and the response with its body text.
import { coreApi } from "../core/current";
import type { Cookie, ResponseMeta } from "../core/contract";
import type { ScriptResponse } from "../scripts";
import { cookiesForUrl, responseCookies, useCookies, type JarCookie } from "../stores/cookies";

const jarChanged = (meta: ResponseMeta | undefined) => Boolean(meta?.jar && (meta.jar.saved > 0 || meta.jar.removed > 0));

const hostOf = (url: string) => {
  try {
    return new URL(url).hostname;
  } catch {
    return "";
  }
};

export async function scriptCookies(url: string, meta?: ResponseMeta): Promise<Cookie[]> {
  if (jarChanged(meta)) await useCookies.getState().load().catch(() => {});
  const list: JarCookie[] = cookiesForUrl(useCookies.getState().cookies, url);
  if (!meta) return list as Cookie[];
  const names = new Set(list.map((cookie) => cookie.name));
  for (const set of responseCookies(meta.headers)) {
    if ((set.maxAge !== null && set.maxAge <= 0) || names.has(set.name)) continue;
    names.add(set.name);
    list.push({
      domain: set.domain ?? hostOf(url),
      includeSubdomains: set.domain !== null,
      path: set.path ?? "/",
      secure: set.secure,
      expires: set.expires ?? 0,
      name: set.name,
      value: set.value,
      httpOnly: set.httpOnly,
    });
  }
  return list as Cookie[];
}

function decoderFor(charset: string | null): TextDecoder {
  try {
    return new TextDecoder(charset || "utf-8");
  } catch {
    return new TextDecoder("utf-8");
  }
}

export async function responseText(meta: ResponseMeta): Promise<string> {
  if (meta.bodyKind === "empty") return "";
  const bytes = await coreApi().responseBody(meta.execId, meta.historyId, false);
  return decoderFor(meta.charset).decode(bytes);
}

export function scriptResponse(meta: ResponseMeta, body: string): ScriptResponse {
  return {
    code: meta.status,
    status: meta.statusText,
    headers: meta.headers,
    body,
    responseTime: meta.timings.total,
    responseSize: meta.bodySize,
    headersSize: meta.headersSize,
  };
}
