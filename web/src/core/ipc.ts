// The IPC chunk: loaded only inside the desktop shell.
import { createBridgeApi, type DesktopBridge } from "./bridge";
import type { CoreApi } from "./types";

export function createCoreApi(bridge: DesktopBridge): CoreApi {
  const api = createBridgeApi(bridge);
  // Under automation the end-to-end tests drive the same object the page uses.
  if (bridge.automation) (window as unknown as { larkspireCore: CoreApi }).larkspireCore = api;
  return api;
}
