// Query parameters, and the path variables when the URL has any.
import { t } from "../../../i18n";
import type { RequestTab } from "../../../stores/tabs";
import type { RequestDocument } from "../../../requests/document";
import { changeDraft } from "../model/draft";
import { withParams } from "../model/urlSync";
import { KeyValueTable } from "./KeyValueTable";

export function ParamsPanel({ tab, request }: { tab: RequestTab; request: RequestDocument }) {
  return (
    <div className="params-panel">
      <h3 className="panel-heading">{t("Query parameters")}</h3>
      <KeyValueTable testId="params-table" rows={request.params} descriptions onChange={(params) => changeDraft(tab.id, (current) => withParams(current, params))} />
      {request.pathVariables.length > 0 && (
        <>
          <h3 className="panel-heading">{t("Path variables")}</h3>
          <KeyValueTable
            testId="path-table"
            rows={request.pathVariables}
            fixedKeys
            descriptions
            onChange={(pathVariables) => changeDraft(tab.id, (current) => ({ ...current, pathVariables }))}
          />
        </>
      )}
    </div>
  );
}
