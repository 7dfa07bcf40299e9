// The tab's draft as the editor reads it, and the one way it changes.
import { editDraft, type RequestTab } from "../../../stores/tabs";
import { normaliseRequestDocument, type RequestDocument } from "../../../requests/document";

// Tab objects are replaced on every change, so a cache by draft object never goes stale.
const documents = new WeakMap<object, RequestDocument>();

export function draftOf(tab: RequestTab): RequestDocument {
  const draft = tab.draft;
  let document = documents.get(draft);
  if (!document) {
    document = normaliseRequestDocument(draft);
    documents.set(draft, document);
  }
  return document;
}

export type DraftChange = (request: RequestDocument) => RequestDocument;

export function changeDraft(tabId: string, change: DraftChange): void {
  editDraft(tabId, (current) => change(normaliseRequestDocument(current)));
}
