// The browser-preview chunk: loaded only outside the desktop shell.
import type { Args, AppInfo, ChannelHandle, CoreApi, Unlisten } from "./types";

const previewInfo: AppInfo = {
  version: "0.8.1",
  dataDir: "(browser preview)",
  userAgent: "Larkspire/0.8.1",
  backupDir: "(browser preview)",
};

export function createMockApi(): CoreApi {
  const listeners = new Map<string, Set<(payload: unknown) => void>>();
  let nextChannel = 1;

  async function invoke<T>(command: string, _args: Args = {}): Promise<T> {
    switch (command) {
      case "app_info":
        return previewInfo as T;
      case "set_language":
      case "plugin:webview|set_zoom":
      case "plugin:window|set_theme":
        return null as T;
      default:
        throw `Command ${command} not found`;
    }
  }

  async function listen<T>(event: string, callback: (payload: T) => void): Promise<Unlisten> {
    let set = listeners.get(event);
    if (!set) listeners.set(event, (set = new Set()));
    const entry = callback as (payload: unknown) => void;
    set.add(entry);
    return () => {
      set.delete(entry);
    };
  }

  const channel = (): ChannelHandle => ({ channel: nextChannel++ });
  const on = (event: string) => (callback: (payload: never) => void) => listen(event, callback);
  // Events whose payload the page does not read: the callback gets no argument.
  const onBare = (event: string) => (callback: () => void) => listen(event, () => callback());

  return {
    isDesktop: false,
    invoke,
    listen,
    channel,
    appInfo: () => invoke("app_info"),
    setLanguage: (lang) => invoke("set_language", { lang }),
    setZoom: (factor) => invoke("plugin:webview|set_zoom", { factor }),
    setWindowTheme: (theme) => invoke("plugin:window|set_theme", { theme }),
    onMenu: on("menu"),
    onMcpEvent: on("mcp-event"),
    onUpdateStatus: on("update-status"),
    onFolderStatus: on("folder-status"),
    onCloudSync: on("cloud-sync"),
    onCloudKeys: on("cloud-keys"),
    onCloudRoles: onBare("cloud-roles"),
    onCloudSignedOut: onBare("cloud-signed-out"),
    onCloudMembers: on("cloud-members"),
    onCloudInvitations: onBare("cloud-invitations"),
  };
}
