// The auth of a folder or collection tab: what it sets passes down to the requests
// below it that inherit. A folder may inherit too; a collection may not.
import { useTabs, patchTab, type CollectionTab, type FolderTab } from "../../../stores/tabs";
import { useWorkspace } from "../../../stores/workspace";
import { authChainOf } from "../../../requests/chains";
import { normaliseCollectionDocument, normaliseFolderDocument, type Auth } from "../../../requests/document";
import { useScope } from "../../../variables";
import { AuthEditor } from "./AuthEditor";

type PlaceTab = FolderTab | CollectionTab;

const authOf = (tab: PlaceTab): Auth => (tab.kind === "folder" ? normaliseFolderDocument(tab.draft) : normaliseCollectionDocument(tab.draft)).auth;

function changeAuth(tabId: string, auth: Auth) {
  const current = useTabs.getState().tabs.find((entry) => entry.id === tabId);
  if (current?.kind !== "folder" && current?.kind !== "collection") return;
  patchTab(tabId, { draft: { ...current.draft, auth } });
}

// The chain above the folder, read again whenever the tree changes.
function useChainAbove(tab: PlaceTab) {
  const parentId = useWorkspace((state) => (tab.kind === "folder" ? (state.items[tab.itemId]?.parentId ?? tab.parentId) : null));
  useWorkspace((state) => [state.items, state.collections]);
  return tab.kind === "folder" ? authChainOf(tab.collectionId, parentId) : [];
}

export function PlaceAuthView({ tab }: { tab: PlaceTab }) {
  const scope = useScope(tab.collectionId);
  const chain = useChainAbove(tab);
  return (
    <div className="place-auth" data-testid={`${tab.kind}-auth`}>
      <AuthEditor auth={authOf(tab)} chain={chain} allowInherit={tab.kind === "folder"} scope={scope} collectionId={tab.collectionId} onChange={(auth) => changeAuth(tab.id, auth)} />
    </div>
  );
}
