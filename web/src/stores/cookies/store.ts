// `useCookies`: the page's copy of the core's cookie jar.
import { coreApi } from "../../core/current";
import type { Cookie } from "../../core/contract";
import { defineStore } from "../store";
import { jarCookie, keyOf, type CookieKey, type JarCookie } from "./model";

export interface CookiesState {
  cookies: JarCookie[];
  loaded: boolean;
  load(): Promise<void>;
  save(cookie: JarCookie, original: CookieKey | null): Promise<JarCookie>;
  remove(key: CookieKey): Promise<void>;
  clear(domain: string | null): Promise<void>;
}

export const useCookies = defineStore<CookiesState>((set, get) => ({
  cookies: [],
  loaded: false,
  async load() {
    const list = await coreApi().cookiesList();
    set({ cookies: list.map((cookie) => jarCookie(cookie as Partial<JarCookie>)), loaded: true });
  },
  async save(cookie, original) {
    // The core takes the original's key only.
    const saved = await coreApi().cookieSave(cookie as unknown as Cookie, original ? keyOf(original) : null);
    await get().load();
    return jarCookie(saved as Partial<JarCookie>);
  },
  async remove(key) {
    await coreApi().cookieDelete(keyOf(key));
    await get().load();
  },
  async clear(domain) {
    await coreApi().cookiesClear(domain);
    await get().load();
  },
}));
