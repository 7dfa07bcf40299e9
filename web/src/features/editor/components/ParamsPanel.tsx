// Query parameters, and the path variables when the URL has any.
import { t } from "../../../i18n";
import type { RequestTab } from "../../../stores/tabs";
import type { RequestDocument } from "../../../requests/document";
import type { VariableScope } from "../../../variables";
import { changeDraft } from "../model/draft";
import { withParams } from "../model/urlSync";
import { KeyValueTable } from "./KeyValueTable";

export function ParamsPanel({ tab, request, scope }: { tab: RequestTab; request: RequestDocument; scope: VariableScope }) {
  return (
    <div className="params-panel">
      <h3 className="panel-heading">{t("Query parameters")}</h3>
      <KeyValueTable
        testId="params-table"
        rows={request.params}
        scope={scope}
        collectionId={tab.collectionId}
        descriptions
        bulk
        search
        onChange={(params) => changeDraft(tab.id, (current) => withParams(current, params))}
      />
      {request.pathVariables.length > 0 && (
        <>
          <h3 className="panel-heading">{t("Path variables")}</h3>
          <KeyValueTable
            testId="path-table"
            rows={request.pathVariables}
            scope={scope}
            collectionId={tab.collectionId}
            fixedKeys
            descriptions
            onChange={(pathVariables) => changeDraft(tab.id, (current) => ({ ...current, pathVariables }))}
          />
        </>
      )}
    </div>
  );
}
