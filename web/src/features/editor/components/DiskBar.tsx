// Shown while the saved version changed elsewhere and the tab has unsaved changes.
import { t } from "../../../i18n";
import { takeFromDisk, type RequestTab } from "../../../stores/tabs";

export function DiskBar({ tab }: { tab: RequestTab }) {
  if (!tab.changedOnDisk) return null;
  const agent = tab.changedByAgent;
  return (
    <div className="disk-bar" role="status" data-testid="disk-bar">
      <span>
        {agent
          ? t("An MCP agent updated this request while you were editing. Keep your changes or take the saved version.")
          : t("Its file changed on disk while you were editing: keep your changes, or take the version from disk.")}
      </span>
      <button type="button" data-testid="disk-take" onClick={() => void takeFromDisk(tab.id, true)}>
        {agent ? t("Take saved version") : t("Take from disk")}
      </button>
      <button type="button" data-testid="disk-keep" onClick={() => void takeFromDisk(tab.id, false)}>
        {t("Keep mine")}
      </button>
    </div>
  );
}
