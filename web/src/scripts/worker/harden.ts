// Closes every door of the worker but the host's messages: the network, nested
// workers, channels and storage that would outlive the run.
export const closedGlobals = [
  "fetch",
  "XMLHttpRequest",
  "WebSocket",
  "EventSource",
  "WebTransport",
  "importScripts",
  "Worker",
  "SharedWorker",
  "BroadcastChannel",
  "caches",
  "indexedDB",
] as const;

export function harden(scope: object): void {
  for (const name of closedGlobals) {
    for (let object: object | null = scope; object; object = Object.getPrototypeOf(object)) {
      if (!Object.prototype.hasOwnProperty.call(object, name) && object !== scope) continue;
      Object.defineProperty(object, name, { value: undefined, writable: false, configurable: false, enumerable: false });
    }
  }
}
