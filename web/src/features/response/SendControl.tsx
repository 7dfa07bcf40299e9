// Send, or Cancel while the tab's request is on its way.
import { t } from "../../i18n";
import { cancelTab, sendTab } from "../../send";
import { useTabs, type RequestTab } from "../../stores/tabs";

export function SendControl({ tab }: { tab: RequestTab }) {
  const loading = useTabs((s) => (s.responses[tab.id] as { status?: string } | undefined)?.status === "loading");
  if (loading)
    return (
      <button type="button" data-testid="request-cancel" onClick={() => cancelTab(tab.id)}>
        {t("Cancel")}
      </button>
    );
  return (
    <button type="button" className="primary" data-testid="request-send" disabled={tab.loading} onClick={() => void sendTab(tab.id)}>
      {t("Send")}
    </button>
  );
}
