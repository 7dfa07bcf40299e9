// The request's pre-request script and tests.
import { t } from "../../../i18n";
import type { RequestTab } from "../../../stores/tabs";
import type { RequestDocument } from "../../../requests/document";
import { changeDraft } from "../model/draft";
import { ScriptsEditor } from "./ScriptsEditor";

export function ScriptsPanel({ tab, request }: { tab: RequestTab; request: RequestDocument }) {
  return (
    <ScriptsEditor
      scripts={request.scripts}
      explanation={t("The pre-request script runs before the request is sent, the tests after the response. The collection’s and folders’ scripts run before these.")}
      onChange={(scripts) => changeDraft(tab.id, (current) => ({ ...current, scripts }))}
    />
  );
}
