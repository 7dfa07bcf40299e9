// Pre-request and test scripts of a request, folder or collection.
import { t } from "../../../i18n";
import { useSettings } from "../../../stores/settings";
import type { Scripts } from "../../../requests/document";
import { CodeEditor } from "../../../ui/code";

export function ScriptsEditor({ scripts, explanation, onChange }: { scripts: Scripts; explanation: string; onChange: (scripts: Scripts) => void }) {
  const scriptsOn = useSettings((state) => state.scripts);
  return (
    <div className="scripts-panel">
      <p className="note">{explanation}</p>
      {!scriptsOn && <p className="note warning">{t("Scripts are turned off in Settings: they are kept but not run.")}</p>}
      <h3 className="panel-heading">{t("Pre-request script")}</h3>
      <CodeEditor label={t("Pre-request script")} testId="script-prerequest" language="javascript" lineNumbers value={scripts.prerequest} onChange={(prerequest) => onChange({ ...scripts, prerequest })} />
      <h3 className="panel-heading">{t("Tests")}</h3>
      <CodeEditor label={t("Tests")} testId="script-test" language="javascript" lineNumbers value={scripts.test} onChange={(test) => onChange({ ...scripts, test })} />
    </div>
  );
}
