// The application's own commands and the shell's calls in the browser preview.
import type { AppInfo, Network, SystemProxy } from "../core/contract";
import type { PreviewModule } from "./transport";
import { version } from "../../package.json";

// The version of the package, which a core test keeps equal to the core's.
export const previewVersion = version;

export const previewInfo: AppInfo = {
  version: previewVersion,
  dataDir: "(browser preview: data is kept in memory)",
  userAgent: `Larkspire/${previewVersion}`,
  backupDir: "(browser preview)/Backups",
};

const noSystemProxy: SystemProxy = {
  http: null,
  https: null,
  socks: null,
  bypass: [],
  excludeSimple: false,
  pacUrl: null,
  autoDiscovery: false,
};

// A fixed sample file, of the dialog's first file type; a test may name another one.
function samplePath(options: Record<string, unknown>): string {
  const given = (window as { larkspirePreviewSeed?: { pickPath?: string } }).larkspirePreviewSeed?.pickPath;
  if (given) return given;
  if (typeof options.defaultPath === "string") return options.defaultPath;
  const filters = options.filters as { extensions?: string[] }[] | undefined;
  if (options.directory) return "/home/user/Documents";
  return `/home/user/Documents/larkspire-sample.${filters?.[0]?.extensions?.[0] ?? "json"}`;
}

// Offers a text as a download named after the path's last part.
function offerDownload(path: string, text: string): null {
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob([text], { type: "text/plain" }));
  link.download = path.split(/[\\/]/).pop() || "download.txt";
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
  return null;
}

export const appPreview: PreviewModule = ({ data }) => ({
  app_info: () => previewInfo,
  page_memory: () => ({ bytes: null }),
  set_language: ({ lang }) => {
    data.extra.set("language", lang);
    return null;
  },
  set_network: ({ network }) => {
    data.extra.set("network", network as Network);
    return null;
  },
  system_proxy: () => noSystemProxy,
  notify: () => {
    throw "unavailable";
  },
  notify_permission: () => "unavailable",
  notify_ask: () => "unavailable",
  notify_settings: () => null,
  visualization_page: ({ html }) => URL.createObjectURL(new Blob([html], { type: "text/html" })),
  postman_import_cancel: () => null,
  open_url: ({ url }) => {
    window.open(url, "_blank", "noopener");
    return null;
  },
  reveal_file: () => null,
  copy_load_report: async ({ text }) => {
    await navigator.clipboard.writeText(text);
    return null;
  },
  save_load_report: ({ path, text }) => offerDownload(path, text),
  save_text_file: ({ path, text }) => {
    (window as { __lkSaved?: unknown }).__lkSaved = { path, text };
    return offerDownload(path, text);
  },

  "plugin:dialog|open": (options) => samplePath(options),
  "plugin:dialog|save": (options) => samplePath(options),
  "plugin:window|set_theme": () => null,
  "plugin:window|close": () => null,
  "plugin:window|start_dragging": () => null,
  "plugin:webview|set_zoom": ({ factor }) => {
    document.documentElement.style.setProperty("zoom", factor === 1 ? "" : String(factor));
    return null;
  },
});
