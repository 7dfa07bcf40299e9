// The request's headers.
import type { RequestTab } from "../../../stores/tabs";
import type { RequestDocument } from "../../../requests/document";
import { changeDraft } from "../model/draft";
import { KeyValueTable } from "./KeyValueTable";

export function HeadersPanel({ tab, request }: { tab: RequestTab; request: RequestDocument }) {
  return (
    <div className="headers-panel">
      <KeyValueTable testId="headers-table" rows={request.headers} headerNames onChange={(headers) => changeDraft(tab.id, (current) => ({ ...current, headers }))} />
    </div>
  );
}
