// The request's pre-request script and tests.
import { t } from "../../../i18n";
import type { RequestTab } from "../../../stores/tabs";
import { useSettings } from "../../../stores/settings";
import type { RequestDocument } from "../../../requests/document";
import { changeDraft } from "../model/draft";

export function ScriptsPanel({ tab, request }: { tab: RequestTab; request: RequestDocument }) {
  const scriptsOn = useSettings((state) => state.scripts);
  const set = (field: "prerequest" | "test", text: string) => changeDraft(tab.id, (current) => ({ ...current, scripts: { ...current.scripts, [field]: text } }));
  return (
    <div className="scripts-panel">
      <p className="note">{t("The pre-request script runs before the request is sent, the tests after the response. The collection’s and folders’ scripts run before these.")}</p>
      {!scriptsOn && <p className="note warning">{t("Scripts are turned off in Settings: they are kept but not run.")}</p>}
      <h3 className="panel-heading">{t("Pre-request script")}</h3>
      <textarea className="code-text" aria-label={t("Pre-request script")} data-testid="script-prerequest" value={request.scripts.prerequest} onChange={(event) => set("prerequest", event.target.value)} />
      <h3 className="panel-heading">{t("Tests")}</h3>
      <textarea className="code-text" aria-label={t("Tests")} data-testid="script-test" value={request.scripts.test} onChange={(event) => set("test", event.target.value)} />
    </div>
  );
}
