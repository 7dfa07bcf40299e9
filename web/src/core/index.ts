import type { DesktopBridge } from "./bridge";
import type { CoreApi } from "./api";

export type { CoreApi, Transport } from "./api";
export { createApi, toSendError } from "./api";
export { coreApi, chooseCoreApi } from "./current";
export { errorText } from "./errors";
export type * from "./contract";

declare global {
  interface Window {
    __LARKSPIRE_IPC__?: DesktopBridge;
    // Test hooks of the browser preview: linked-folder changes, the call log, native menu commands.
    larkspireMock?: {
      folderChanges: (id?: string) => Promise<string>;
      calls: string[];
      menu: (id: string) => void;
      kv: (key: string) => string | null;
    };
    larkspirePreviewSeed?: { kv?: Record<string, string>; pickPath?: string };
  }
}

// Chosen once at start: the desktop shell's bridge when its page global is
// there, the browser preview otherwise.
export async function selectCoreApi(): Promise<CoreApi> {
  const bridge = window.__LARKSPIRE_IPC__;
  if (bridge) {
    const { createCoreApi } = await import("./ipc");
    return createCoreApi(bridge);
  }
  const { createPreview, folderChanges } = await import("../preview/mock");
  const { api, calls, menu, kv } = createPreview({ seed: window.larkspirePreviewSeed?.kv });
  window.larkspireMock = { folderChanges: (id?: string) => folderChanges(api, id), calls, menu, kv };
  return api;
}
