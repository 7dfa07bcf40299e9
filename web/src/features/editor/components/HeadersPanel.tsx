// The request's headers, then the headers the system adds and the build's warnings.
import { useMemo, useState } from "react";
import { t } from "../../../i18n";
import type { RequestTab } from "../../../stores/tabs";
import { buildForTab, type RequestDocument } from "../../../requests";
import type { VariableScope } from "../../../variables";
import { changeDraft } from "../model/draft";
import { KeyValueTable } from "./KeyValueTable";

export function HeadersPanel({ tab, request, scope }: { tab: RequestTab; request: RequestDocument; scope: VariableScope }) {
  const [open, setOpen] = useState(false);
  // Rebuilt with the draft and whenever the scope changes.
  const built = useMemo(() => buildForTab({ draft: request, collectionId: tab.collectionId, parentId: tab.parentId }), [request, tab.collectionId, tab.parentId, scope]); // eslint-disable-line react-hooks/exhaustive-deps
  return (
    <div className="headers-panel">
      <KeyValueTable
        testId="headers-table"
        rows={request.headers}
        scope={scope}
        collectionId={tab.collectionId}
        headerNames
        bulk
        search
        duplicates
        onChange={(headers) => changeDraft(tab.id, (current) => ({ ...current, headers }))}
      />
      <button type="button" className="link auto-toggle" data-testid="auto-headers-toggle" aria-expanded={open} onClick={() => setOpen(!open)}>
        {t("Headers added automatically ({count})", { count: built.autoHeaders.length })}
      </button>
      {open && (
        <div className="auto-headers" data-testid="auto-headers">
          <p className="hint">{t("Add a header with the same name to replace any of these.")}</p>
          {built.autoHeaders.map((header) => (
            <div key={`${header.key}:${header.note}`} className="auto-header" data-testid="auto-header">
              <span className="auto-key">{header.key}</span>
              <span className="auto-value">{header.value}</span>
              <span className="auto-note">{header.note}</span>
            </div>
          ))}
        </div>
      )}
      {built.warnings.map((warning) => (
        <p key={warning} className="note warning" data-testid="build-warning">
          {warning}
        </p>
      ))}
    </div>
  );
}
