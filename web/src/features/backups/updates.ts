// The updater in the page: status and its notices, timed checks, installing, and
// the What's new dialog after an update.
import { coreApi } from "../../core/current";
import { flushAll } from "../../stores/persist";
import { useSettings } from "../../stores/settings";
import { useUi, withErrorToast } from "../../stores/ui";
import { dialogNames, useUpdates, type WhatsNewRequest } from "./store";

export const firstCheckMs = 8_000;
export const checkEveryMs = 14_400_000;

export async function installUpdate(): Promise<void> {
  const { status } = useUpdates.getState();
  if (status.state !== "ready") return;
  await withErrorToast("Cannot install the update: {error}", async () => {
    const api = coreApi();
    const running = await api.appInfo();
    await api.kvSet("updated-to", JSON.stringify({ version: status.version, notes: status.notes ?? null, from: running.version }));
    await flushAll();
    await api.updateInstall();
  });
}

export function openWhatsNew(request: WhatsNewRequest): void {
  useUi.getState().openDialog(dialogNames.whatsNew, request);
}

// After an update: the kept "updated-to" is emptied and, when it names the running version, shown.
export async function afterUpdate(): Promise<void> {
  try {
    const api = coreApi();
    const text = await api.kvGet("updated-to");
    if (!text) return;
    await api.kvSet("updated-to", "");
    const kept = JSON.parse(text) as { version?: string; notes?: string | null; from?: string | null };
    const running = await api.appInfo();
    if (kept.version === running.version) openWhatsNew({ version: running.version, from: kept.from ?? null, updated: true, notes: kept.notes ?? null });
  } catch {
    // silent: a background step
  }
}

export async function startUpdates(): Promise<() => void> {
  await afterUpdate();
  const api = coreApi();
  try {
    const status = await api.updateStatus();
    useUpdates.getState().storeStatus(status);
    await api.onUpdateStatus(useUpdates.getState().storeStatus);
    if (status.state === "disabled") return () => {};
  } catch {
    return () => {};
  }
  const checkWhenOn = () => useSettings.getState().autoUpdate && void useUpdates.getState().checkForUpdates();
  let repeat: ReturnType<typeof setInterval> | undefined;
  const first = setTimeout(() => {
    checkWhenOn();
    repeat = setInterval(checkWhenOn, checkEveryMs);
  }, firstCheckMs);
  return () => {
    clearTimeout(first);
    clearInterval(repeat);
  };
}
