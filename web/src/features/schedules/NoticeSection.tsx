// What the system's notifications can do here, read again whenever it is shown.
import { useEffect } from "react";
import { coreApi } from "../../core/current";
import { errorText } from "../../core/errors";
import { t, translate } from "../../i18n";
import { useUi } from "../../stores/ui";
import { refreshPermission } from "./notices";
import { useSchedules } from "./store";

async function sendTestNotification(): Promise<void> {
  try {
    await coreApi().notify("larkspire-test", translate("Larkspire notifications work"), translate("This is how Larkspire tells you when scheduled runs start failing, and when they pass again."));
  } catch (error) {
    const text = errorText(error);
    const message =
      text === "denied"
        ? translate("Larkspire notifications are disabled in the system settings.")
        : text === "unavailable"
          ? translate("System notifications are unavailable. Larkspire shows messages in its window.")
          : translate("Cannot show the notification: {error}", { error: text });
    useUi.getState().toast(message, "error");
  }
  await refreshPermission();
}

async function openSettings(): Promise<void> {
  try {
    await coreApi().notifySettings();
  } catch (error) {
    useUi.getState().toast(translate("Cannot open notification settings: {error}", { error: errorText(error) }), "error");
  }
}

export function NoticeSection() {
  const permission = useSchedules((state) => state.permission);
  useEffect(() => {
    void refreshPermission();
  }, []);
  if (permission === "allowed")
    return (
      <div className="schedule-notices" data-testid="schedule-notices">
        <p>{t("Notifications come when runs start failing, and when they pass again. While Larkspire is in front, a message in its window takes their place.")}</p>
        <button type="button" onClick={() => void sendTestNotification()}>
          {t("Send a test notification")}
        </button>
      </div>
    );
  if (permission === "denied")
    return (
      <div className="schedule-notices" data-testid="schedule-notices">
        <p>{t("Larkspire notifications are disabled in the system settings.")}</p>
        <button type="button" onClick={() => void openSettings()}>
          {t("Open notification settings")}
        </button>
      </div>
    );
  if (permission === "unavailable")
    return (
      <p className="schedule-notices" data-testid="schedule-notices">
        {t("System notifications are unavailable. Larkspire shows messages in its window.")}
      </p>
    );
  return null;
}
