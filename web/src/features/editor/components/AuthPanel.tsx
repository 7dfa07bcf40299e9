// The request's auth panel, and the badge of its tab.
import { t } from "../../../i18n";
import type { RequestTab } from "../../../stores/tabs";
import { useWorkspace } from "../../../stores/workspace";
import { authLabel, effectiveAuth } from "../../../requests/auth";
import { authChainOf } from "../../../requests/chains";
import type { Auth, RequestDocument } from "../../../requests/document";
import { changeDraft } from "../model/draft";
import type { Badge } from "../model/panels";
import { AuthEditor } from "./AuthEditor";
import type { VariableScope } from "../../../variables";

// Rebuilt whenever the workspace changes, so an edit of a folder's auth shows at once.
function useAuthChain(tab: RequestTab) {
  useWorkspace((state) => [state.items, state.collections]);
  return authChainOf(tab.collectionId, tab.parentId);
}

export function useAuthBadge(tab: RequestTab, auth: Auth): Badge {
  const chain = useAuthChain(tab);
  if (auth.type === "none") return null;
  if (auth.type === "inherit") {
    const found = effectiveAuth(auth, chain);
    return found && found.auth.type !== "none" ? { kind: "text", text: t("inherited") } : null;
  }
  return { kind: "text", text: authLabel(auth) };
}

export function AuthPanel({ tab, request, scope }: { tab: RequestTab; request: RequestDocument; scope: VariableScope }) {
  const chain = useAuthChain(tab);
  return <AuthEditor auth={request.auth} chain={chain} allowInherit scope={scope} collectionId={tab.collectionId} onChange={(auth) => changeDraft(tab.id, (current) => ({ ...current, auth }))} />;
}
