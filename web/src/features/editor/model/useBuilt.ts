// The tab's draft built as it would be sent, for the head's undefined names and the
// added headers. It follows the draft at a lower priority than typing.
import { useDeferredValue, useMemo } from "react";
import { buildForTab, type BuiltRequest } from "../../../requests";
import type { RequestTab } from "../../../stores/tabs";
import type { VariableScope } from "../../../variables";

export function useBuilt(tab: RequestTab, scope: VariableScope): BuiltRequest | null {
  const draft = useDeferredValue(tab.loading ? null : tab.draft);
  // The scope is a dependency: a change of any variable source builds again.
  return useMemo(() => (draft === null ? null : buildForTab({ draft, collectionId: tab.collectionId, parentId: tab.parentId })), [draft, tab.collectionId, tab.parentId, scope]); // eslint-disable-line react-hooks/exhaustive-deps
}
