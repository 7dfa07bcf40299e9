// The request's headers, then the headers the system adds and the build's warnings.
import { useState } from "react";
import { t } from "../../../i18n";
import type { RequestTab } from "../../../stores/tabs";
import type { BuiltRequest, RequestDocument } from "../../../requests";
import type { VariableScope } from "../../../variables";
import { changeDraft } from "../model/draft";
import { KeyValueTable } from "./KeyValueTable";

export function HeadersPanel({ tab, request, scope, built }: { tab: RequestTab; request: RequestDocument; scope: VariableScope; built: BuiltRequest | null }) {
  const [open, setOpen] = useState(false);
  const autoHeaders = built?.autoHeaders ?? [];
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
        {t("Headers added automatically ({count})", { count: autoHeaders.length })}
      </button>
      {open && (
        <div className="auto-headers" data-testid="auto-headers">
          <p className="hint">{t("Add a header with the same name to replace any of these.")}</p>
          {autoHeaders.map((header) => (
            <div key={`${header.key}:${header.note}`} className="auto-header" data-testid="auto-header">
              <span className="auto-key">{header.key}</span>
              <span className="auto-value">{header.value}</span>
              <span className="auto-note">{header.note}</span>
            </div>
          ))}
        </div>
      )}
      {(built?.warnings ?? []).map((warning) => (
        <p key={warning} className="note warning" data-testid="build-warning">
          {warning}
        </p>
      ))}
    </div>
  );
}
