import type { DesktopBridge } from "./bridge";
import type { CoreApi } from "./types";

export type { AppInfo, CoreApi, Unlisten } from "./types";

declare global {
  interface Window {
    __LARKSPIRE_IPC__?: DesktopBridge;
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
  const { createMockApi } = await import("./mock");
  return createMockApi();
}
