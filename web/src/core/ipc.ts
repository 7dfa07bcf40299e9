// The IPC chunk: loaded only inside the desktop shell.
import { createApi, type CoreApi } from "./api";
import { createDesktopTransport, type DesktopBridge } from "./bridge";

export function createCoreApi(bridge: DesktopBridge): CoreApi {
  const api = createApi(createDesktopTransport(bridge));
  // Under automation the end-to-end tests drive the same object the page uses.
  if (bridge.automation) (window as unknown as { larkspireCore: CoreApi }).larkspireCore = api;
  return api;
}
