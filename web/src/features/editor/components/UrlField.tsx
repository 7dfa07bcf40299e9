// The request's URL: a one-line variable field; Enter sends, typing keeps the
// parameter table and the path variables in step, and a pasted cURL command
// replaces the request.
import { withPastedCurl } from "../../../curl";
import { useTabs, type RequestTab } from "../../../stores/tabs";
import { useUi } from "../../../stores/ui";
import { t } from "../../../i18n";
import { OneLineField } from "../../../ui/code";
import type { VariableScope } from "../../../variables";
import type { RequestDocument } from "../../../requests/document";
import { changeDraft } from "../model/draft";
import { withUrl } from "../model/urlSync";
import { urlFocusSignal } from "../model/urlFocus";

export function UrlField({ tab, request, scope, onEnter }: { tab: RequestTab; request: RequestDocument; scope: VariableScope; onEnter: () => void }) {
  const focusUrl = useUi((state) => state.focusUrl);
  const active = useTabs((state) => state.activeId === tab.id);
  const paste = (text: string) => {
    if (!withPastedCurl(request, text)) return false;
    changeDraft(tab.id, (current) => withPastedCurl(current, text) ?? current);
    useUi.getState().toast(t("Imported from cURL"));
    return true;
  };
  return (
    <div className="url-field">
      <OneLineField
        value={request.url}
        scope={scope}
        collectionId={tab.collectionId}
        label={t("Request URL")}
        testId="request-url"
        placeholder={t("Enter a URL or paste a cURL command")}
        focusSignal={urlFocusSignal(focusUrl, active, Date.now())}
        onEnter={onEnter}
        onPaste={paste}
        onChange={(url) => changeDraft(tab.id, (current) => withUrl(current, url))}
      />
    </div>
  );
}
