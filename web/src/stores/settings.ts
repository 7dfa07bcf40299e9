// `useSettings`: the preferences document kept under kv "settings".
import { coreApi } from "../core/current";
import type { ClientCert, Network, Proxy } from "../core/contract";
import { debouncedWrite, registerFlush } from "./persist";
import { defineStore } from "./store";
import { useUi } from "./ui";

export type Theme = "system" | "light" | "dark";
export type SettingsTab = "appearance" | "requests" | "network" | "data" | "agents" | "cloud" | "updates" | "keyboard";

export interface Settings {
  theme: Theme;
  language: "en" | "ru";
  followRedirects: boolean;
  verifyTls: boolean;
  timeoutMs: number;
  httpVersion: "1.1" | "2" | "auto";
  cookies: boolean;
  layout: "stack" | "side";
  sidebarWidth: number;
  sidebarHidden: boolean;
  splitRatio: number;
  wrapResponse: boolean;
  autoUpdate: boolean;
  scripts: boolean;
  codeLanguage: string;
  zoom: number;
  updateChannel: "stable" | "beta";
  consoleOpen: boolean;
  consoleHeight: number;
  proxy: Proxy;
  caFile: string;
  clientCerts: ClientCert[];
  settingsTab: SettingsTab;
  autoBackup: "off" | "daily" | "weekly";
  autoBackupKeep: number;
  autoBackupDir: string;
}

export const defaultProxy: Proxy = { mode: "off", url: "", username: "", password: "", bypass: "localhost, 127.0.0.1, ::1" };

// The stored keys, in the order they are written.
export function defaultSettings(): Settings {
  return {
    theme: "system",
    language: "en",
    followRedirects: true,
    verifyTls: true,
    timeoutMs: 0,
    httpVersion: "1.1",
    cookies: true,
    layout: "stack",
    sidebarWidth: 290,
    sidebarHidden: false,
    splitRatio: 0.46,
    wrapResponse: false,
    autoUpdate: true,
    scripts: true,
    codeLanguage: "curl",
    zoom: 1,
    updateChannel: "stable",
    consoleOpen: false,
    consoleHeight: 260,
    proxy: { ...defaultProxy },
    caFile: "",
    clientCerts: [],
    settingsTab: "appearance",
    autoBackup: "off",
    autoBackupKeep: 7,
    autoBackupDir: "",
  };
}

export const settingsKeys = Object.keys(defaultSettings()) as (keyof Settings)[];

interface SettingsState extends Settings {
  loaded: boolean;
  userAgent: string;
  load(): Promise<void>;
  update(change: Partial<Settings>): void;
}

const networkKeys: (keyof Settings)[] = ["proxy", "caFile", "clientCerts"];

export function networkOf(settings: Settings): Network {
  return { proxy: settings.proxy, caFile: settings.caFile, clientCerts: settings.clientCerts };
}

export function storedSettings(state: Settings): Settings {
  const out = {} as Record<string, unknown>;
  for (const key of settingsKeys) out[key] = state[key];
  return out as unknown as Settings;
}

// The stored object laid over the defaults; the proxy field by field.
export function mergeStored(stored: unknown): Settings {
  const defaults = defaultSettings();
  if (!stored || typeof stored !== "object" || Array.isArray(stored)) return defaults;
  const object = stored as Partial<Settings>;
  const proxy = object.proxy && typeof object.proxy === "object" ? { ...defaults.proxy, ...object.proxy } : defaults.proxy;
  return { ...defaults, ...object, proxy };
}

const pushNetwork = (settings: Settings) => coreApi().setNetwork(networkOf(settings)).catch(() => {});

const writer = debouncedWrite(300, () => coreApi().kvSet("settings", JSON.stringify(storedSettings(useSettings.getState()))).then(() => {}));

export const useSettings = defineStore<SettingsState>((set, get) => ({
  ...defaultSettings(),
  loaded: false,
  userAgent: "Larkspire/0.1.0",
  async load() {
    const api = coreApi();
    // Told while the document is read or written, when no keyring keeps its secrets.
    // Not awaited: the listener is in place as the call is made, and the reads start beside the others.
    void api.listen("keyring-unavailable", ({ message }) => useUi.getState().toast(message, "error", 12_000)).catch(() => {});
    try {
      const [text, info] = await Promise.all([api.kvGet("settings"), api.appInfo()]);
      set({ ...mergeStored(text ? JSON.parse(text) : {}), loaded: true, userAgent: info.userAgent });
    } catch {
      set({ loaded: true });
    }
    await pushNetwork(get());
  },
  update(change) {
    set(change);
    if (networkKeys.some((key) => key in change)) void pushNetwork(get());
    if ("theme" in change) {
      try {
        localStorage.setItem("lk-theme", JSON.stringify(change.theme));
      } catch {
        // local storage may be unavailable
      }
    }
    writer.schedule();
  },
}));

// Before an update is installed: the pending write at once, when the settings were read.
export async function flushSettings(): Promise<void> {
  if (!useSettings.getState().loaded) {
    writer.cancel();
    return;
  }
  writer.cancel();
  await coreApi().kvSet("settings", JSON.stringify(storedSettings(useSettings.getState()))).catch(() => {});
}

registerFlush(flushSettings);

export const zoomSteps = [0.8, 0.9, 1, 1.1, 1.25, 1.5];

export function validZoom(zoom: unknown): number {
  return typeof zoom === "number" && Number.isFinite(zoom) && zoom >= 0.8 && zoom <= 1.5 ? zoom : 1;
}

export function zoomStep(zoom: unknown, direction: 1 | -1): number {
  const current = validZoom(zoom);
  const next =
    direction > 0 ? zoomSteps.find((step) => step > current + 1e-9) : [...zoomSteps].reverse().find((step) => step < current - 1e-9);
  return next ?? current;
}
