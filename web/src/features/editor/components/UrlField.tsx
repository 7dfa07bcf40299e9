// The request's URL: a one-line variable field; Enter sends, typing keeps the
// parameter table and the path variables in step, and a pasted cURL command
// replaces the request, with a note of what it could not carry over.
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
    const pasted = withPastedCurl(request, text);
    if (!pasted) return false;
    changeDraft(tab.id, (current) => withPastedCurl(current, text)?.request ?? current);
    // What the request leaves out of the command stays in view until clicked or read.
    if (pasted.warnings.length === 0) useUi.getState().toast(t("Imported from cURL"));
    else useUi.getState().toast(`${t("Imported from cURL, but not all of it:")} ${pasted.warnings.join(" ")}`, "info", 15000);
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
