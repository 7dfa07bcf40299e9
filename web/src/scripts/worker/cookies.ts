// pm.cookies: the job's cookies for the request's URL, and the jar through the host.
import type { Cookie } from "../../core/contract";
import type { AskOperation } from "../types";

export interface ScriptCookie {
  name: string;
  value: string;
  domain: string;
  path: string;
  expires?: Date;
  session: boolean;
  secure: boolean;
  httpOnly: boolean;
  hostOnly: boolean;
}

function scriptCookie(cookie: Cookie): ScriptCookie {
  const expires = typeof cookie.expires === "number" && cookie.expires > 0 ? new Date(cookie.expires * 1000) : undefined;
  return {
    name: cookie.name,
    value: cookie.value,
    domain: cookie.domain.replace(/^\.+/, ""),
    path: cookie.path,
    ...(expires ? { expires } : {}),
    session: !expires,
    secure: cookie.secure,
    httpOnly: !!cookie.httpOnly,
    hostOnly: cookie.includeSubdomains === false || (cookie.includeSubdomains === undefined && !cookie.domain.startsWith(".")),
  };
}

type Callback = (error: unknown, value?: unknown) => void;

// A jar call: the host's answer to the callback (and the promise, kept as pending work).
function jarCall(ask: (op: AskOperation) => Promise<unknown>, op: AskOperation, callback?: Callback): Promise<unknown> {
  return ask(op).then(
    (value) => {
      callback?.(null, value);
      return value;
    },
    (error: unknown) => {
      if (callback) callback(error instanceof Error ? error.message : String(error));
      else throw error;
    },
  );
}

export function cookiesObject(cookies: Cookie[], jar: ((op: AskOperation, callback?: Callback) => Promise<unknown>) | null, noJar: () => Error) {
  const list = cookies.map(scriptCookie);
  const byName = (name: string) => list.find((cookie) => cookie.name === name);
  return {
    one: (name: string) => byName(name),
    get: (name: string) => byName(name)?.value,
    has: (name: string, value?: unknown) => list.some((cookie) => cookie.name === name && (value === undefined || cookie.value === value)),
    all: () => [...list],
    count: () => list.length,
    idx: (index: number) => list[index],
    each: (fn: (cookie: ScriptCookie, index: number) => void) => list.forEach(fn),
    filter: (fn: (cookie: ScriptCookie, index: number) => boolean) => list.filter(fn),
    find: (fn: (cookie: ScriptCookie, index: number) => boolean) => list.find(fn),
    map: <T>(fn: (cookie: ScriptCookie, index: number) => T) => list.map(fn),
    toObject: () => {
      const object: Record<string, string> = {};
      for (const cookie of list) if (!(cookie.name in object)) object[cookie.name] = cookie.value;
      return object;
    },
    toJSON: () => list.map((cookie) => ({ ...cookie })),
    jar: () => {
      if (!jar) throw noJar();
      return {
        get: (url: unknown, name: unknown, cb?: Callback) => jar({ op: "get", url: String(url), name: String(name) }, cb),
        getAll: (url: unknown, cb?: Callback) => jar({ op: "getAll", url: String(url) }, cb),
        set: (url: unknown, name: unknown, value?: unknown, cb?: Callback) => {
          if (name && typeof name === "object") return jar({ op: "set", url: String(url), cookie: { ...(name as Record<string, unknown>) } }, value as Callback | undefined);
          return jar({ op: "set", url: String(url), cookie: { name: String(name), value: String(value ?? "") } }, cb);
        },
        unset: (url: unknown, name: unknown, cb?: Callback) => jar({ op: "unset", url: String(url), name: String(name) }, cb),
        clear: (url: unknown, cb?: Callback) => jar({ op: "clear", url: String(url) }, cb),
      };
    },
  };
}

export { jarCall };
