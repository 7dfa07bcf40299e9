// The request's description.
import { t } from "../../../i18n";
import type { RequestTab } from "../../../stores/tabs";
import type { RequestDocument } from "../../../requests/document";
import { changeDraft } from "../model/draft";

export function DocsPanel({ tab, request }: { tab: RequestTab; request: RequestDocument }) {
  return (
    <textarea
      className="docs-text"
      aria-label={t("Description")}
      data-testid="request-description"
      placeholder={t("Describe what this request does.")}
      value={request.description}
      onChange={(event) => changeDraft(tab.id, (current) => ({ ...current, description: event.target.value }))}
    />
  );
}
