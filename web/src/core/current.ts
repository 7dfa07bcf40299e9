import type { CoreApi } from "./api";

// The command interface chosen once at start; every store reads it from here.
let chosen: CoreApi | null = null;

export function chooseCoreApi(api: CoreApi): void {
  chosen = api;
}

export function coreApi(): CoreApi {
  if (!chosen) throw new Error("The command interface is not chosen yet");
  return chosen;
}
