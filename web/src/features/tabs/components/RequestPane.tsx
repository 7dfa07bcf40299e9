// What a request tab shows until the request editor takes its place: the
// method, the address and Save, enough to edit and keep a draft.
import { useEffect, useRef } from "react";
import type { RequestData } from "../../../core/contract";
import { translate } from "../../../i18n";
import { useUi } from "../../../stores/ui";
import { editDraft, saveTab, type RequestTab } from "../../../stores/tabs";

const methods = ["GET", "POST", "PUT", "PATCH", "DELETE", "HEAD", "OPTIONS"];

export function RequestPane({ tab }: { tab: RequestTab }) {
  const draft = tab.draft;
  const url = useRef<HTMLInputElement>(null);
  const focusUrl = useUi((s) => s.focusUrl);
  useEffect(() => {
    if (focusUrl) url.current?.focus();
  }, [focusUrl]);
  const change = (patch: Partial<RequestData>) => editDraft(tab.id, (current) => ({ ...current, ...patch }));
  return (
    <div className="request-pane" data-testid="request-pane">
      <div className="request-line">
        <select
          aria-label={translate("Method")}
          data-testid="request-method"
          value={draft.method}
          disabled={tab.loading}
          onChange={(event) => change({ method: event.target.value })}
        >
          {(methods.includes(draft.method) ? methods : [draft.method, ...methods]).map((method) => (
            <option key={method}>{method}</option>
          ))}
        </select>
        <input
          ref={url}
          aria-label={translate("URL")}
          data-testid="request-url"
          placeholder={translate("Enter a URL")}
          value={draft.url}
          disabled={tab.loading}
          onChange={(event) => change({ url: event.target.value })}
        />
        <button type="button" data-testid="request-save" disabled={tab.loading} onClick={() => void saveTab(tab.id)}>
          {translate("Save")}
        </button>
      </div>
    </div>
  );
}
