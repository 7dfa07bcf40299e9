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
    larkspireMock?: { folderChanges: (id?: string) => Promise<string>; calls: string[] };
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
  const { createMockApi, folderChanges } = await import("../preview/mock");
  const calls: string[] = [];
  const api = createMockApi({ log: calls });
  window.larkspireMock = { folderChanges: (id?: string) => folderChanges(api, id), calls };
  return api;
}
