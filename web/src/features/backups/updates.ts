// The updater in the page: status and its notices, timed checks, installing, and
// the What's new dialog after an update.
import type { UpdateStatus } from "../../core/contract";
import { coreApi } from "../../core/current";
import { t } from "../../i18n";
import { flushAll } from "../../stores/persist";
import { useSettings } from "../../stores/settings";
import { errorText, useUi, withErrorToast } from "../../stores/ui";
import { dialogNames, useUpdates, type WhatsNewRequest } from "./store";

export const firstCheckMs = 8_000;
export const checkEveryMs = 14_400_000;

// Stores a status; while a check asked by the user runs, tells how it went.
export function storeStatus(status: UpdateStatus): void {
  const { status: previous, manual } = useUpdates.getState();
  useUpdates.setState({ status });
  if (!manual) return;
  const toast = useUi.getState().toast;
  const version = status.version ?? "";
  if (status.state === "upToDate") {
    toast(t("Larkspire is up to date"), "success");
    useUpdates.setState({ manual: false });
  } else if (status.state === "downloading" && previous.state !== "downloading") {
    toast(t("Downloading Larkspire {version}…", { version }));
  } else if (status.state === "ready") {
    toast(t("Larkspire {version} is ready: click “Update” to restart", { version }), "success");
    useUpdates.setState({ manual: false });
  } else if (status.state === "error") {
    toast(t("Cannot check for updates: {error}", { error: status.message ?? "" }), "error");
    useUpdates.setState({ manual: false });
  }
}

export async function checkForUpdates(): Promise<void> {
  try {
    storeStatus(await coreApi().updateCheck(useSettings.getState().updateChannel === "beta"));
  } catch (error) {
    storeStatus({ state: "error", message: errorText(error) });
  }
}

export async function checkAsked(): Promise<void> {
  const { status } = useUpdates.getState();
  const toast = useUi.getState().toast;
  if (status.state === "disabled") return toast(t("Updates are off in development builds"));
  if (status.state === "ready") return toast(t("Larkspire {version} is ready: click “Update” to restart", { version: status.version ?? "" }), "success");
  useUpdates.setState({ manual: true });
  await checkForUpdates();
}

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
    storeStatus(status);
    await api.onUpdateStatus(storeStatus);
    if (status.state === "disabled") return () => {};
  } catch {
    return () => {};
  }
  const checkWhenOn = () => useSettings.getState().autoUpdate && void checkForUpdates();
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
