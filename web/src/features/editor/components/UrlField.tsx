// The request's URL: line breaks become spaces, Enter sends, and typing keeps
// the parameter table and the path variables in step.
import { useEffect, useRef } from "react";
import { withPastedCurl } from "../../../curl";
import { t } from "../../../i18n";
import { useUi } from "../../../stores/ui";
import { useTabs, type RequestTab } from "../../../stores/tabs";
import type { RequestDocument } from "../../../requests/document";
import { changeDraft } from "../model/draft";
import { withUrl } from "../model/urlSync";

export function UrlField({ tab, request, onEnter }: { tab: RequestTab; request: RequestDocument; onEnter: () => void }) {
  const field = useRef<HTMLInputElement>(null);
  const focusUrl = useUi((state) => state.focusUrl);
  useEffect(() => {
    if (!focusUrl || useTabs.getState().activeId !== tab.id) return;
    field.current?.focus();
    field.current?.select();
  }, [focusUrl, tab.id]);
  return (
    <input
      ref={field}
      className="url-field"
      aria-label={t("Request URL")}
      data-testid="request-url"
      placeholder={t("Enter a URL or paste a cURL command")}
      value={request.url}
      spellCheck={false}
      onChange={(event) => changeDraft(tab.id, (current) => withUrl(current, event.target.value.replace(/\r?\n/g, " ")))}
      onPaste={(event) => {
        const text = event.clipboardData.getData("text/plain");
        const pasted = withPastedCurl(request, text);
        if (!pasted) return;
        event.preventDefault();
        changeDraft(tab.id, (current) => withPastedCurl(current, text) ?? current);
      }}
      onKeyDown={(event) => {
        if (event.key === "Enter") {
          event.preventDefault();
          onEnter();
        }
      }}
    />
  );
}
