// The tab bar's "Update" button while an update is ready.
import { t } from "../../i18n";
import { useUpdates } from "./store";
import { installUpdate } from "./updates";

export function UpdateButton() {
  const status = useUpdates((state) => state.status);
  if (status.state !== "ready") return null;
  const tip = t("Larkspire {version} is downloaded. Click to restart and update.", { version: status.version ?? "" });
  return (
    <button type="button" className="primary update-button" title={status.notes ? `${tip}\n\n${status.notes}` : tip} onClick={() => void installUpdate()}>
      {t("Update")}
    </button>
  );
}
