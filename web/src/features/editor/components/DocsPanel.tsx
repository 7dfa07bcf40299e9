// The request's description.
import { t } from "../../../i18n";
import type { RequestTab } from "../../../stores/tabs";
import type { RequestDocument } from "../../../requests/document";
import { changeDraft } from "../model/draft";
import { DescriptionEditor } from "../../../ui/DescriptionEditor";

export function DocsPanel({ tab, request }: { tab: RequestTab; request: RequestDocument }) {
  return <DescriptionEditor text={request.description} testId="request-description" placeholder={t("Describe what this request does.")} onChange={(description) => changeDraft(tab.id, (current) => ({ ...current, description }))} />;
}
