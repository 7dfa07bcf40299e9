// The tab of a collection or a folder: its head, the row of panels and the chosen panel.
import "./collection-tabs.css";
import { t } from "../../i18n";
import { isDirty, openDocs, patchTab, saveTab, useTabs, type CollectionTab, type FolderTab, type Tab } from "../../stores/tabs";
import { useWorkspace } from "../../stores/workspace";
import { normaliseCollectionDocument, normaliseFolderDocument, type CollectionDocument, type FolderDocument } from "../../requests/document";
import { shortcutText } from "../../ui/shortcuts";
import { useCollectionPanels } from "../../ui/slots";
import type { CollectionPanel } from "../../ui/feature";
import { ownBadge, panelsOf, shownPanel } from "./panels";
import { OwnPanel } from "./OwnPanel";

type PlaceTab = CollectionTab | FolderTab;

const documentOf = (tab: PlaceTab): FolderDocument | CollectionDocument => (tab.kind === "collection" ? normaliseCollectionDocument(tab.draft) : normaliseFolderDocument(tab.draft));

function Kicker({ tab }: { tab: PlaceTab }) {
  const count = useWorkspace((state) => (tab.kind === "collection" ? Object.values(state.items).filter((item) => item.kind === "request" && item.collectionId === tab.collectionId).length : 0));
  if (tab.kind === "folder") return <span className="place-kicker">{t("Folder")}</span>;
  return (
    <span className="place-kicker" data-testid="place-kicker">
      {t("Collection")} · {t("{count} request|{count} requests", { count })}
    </span>
  );
}

function Head({ tab }: { tab: PlaceTab }) {
  return (
    <header className="place-head">
      <Kicker tab={tab} />
      <input className="place-name" aria-label={t("Name")} data-testid="place-name" value={tab.name} onChange={(event) => patchTab(tab.id, { name: event.target.value })} />
      {tab.kind === "collection" && (
        <button type="button" data-testid="place-docs" title={t("The collection as a page to read and to save as HTML or Markdown")} onClick={() => openDocs(tab.collectionId)}>
          {t("Documentation")}
        </button>
      )}
      <button type="button" className="primary" data-testid="place-save" title={shortcutText({ code: "KeyS" })} disabled={!isDirty(tab)} onClick={() => void saveTab(tab.id)}>
        {t("Save")}
      </button>
    </header>
  );
}

function AddedBadge({ panel, collectionId }: { panel: CollectionPanel; collectionId: string }) {
  const count = panel.useBadge?.(collectionId) ?? 0;
  return count > 0 ? <span className="panel-badge" data-testid="panel-badge">{count}</span> : null;
}

// Added panels whose feature says they do not apply (no repository, no cloud) are left out.
function useAddedPanels(tab: PlaceTab): CollectionPanel[] {
  const added = useCollectionPanels();
  const shown = added.map((panel) => panel.useShown?.(tab.collectionId) ?? true);
  return tab.kind === "collection" ? added.filter((_, at) => shown[at]) : [];
}

export function PlaceTabView({ tab }: { tab: Tab }) {
  if (tab.kind !== "collection" && tab.kind !== "folder") return null;
  return <PlaceTabBody tab={tab} />;
}

function PlaceTabBody({ tab }: { tab: PlaceTab }) {
  const added = useAddedPanels(tab);
  const document = documentOf(tab);
  const panels = panelsOf(tab.kind, added);
  const shown = shownPanel(panels, (tab as { panel?: string | null }).panel);
  const addedShown = added.find((panel) => panel.id === shown);
  // Choosing a panel is no edit: it is kept in the tab without touching the draft.
  const choose = (panel: string) => useTabs.getState().patch(tab.id, { panel } as Partial<Tab>);
  return (
    <section className="place-tab" data-testid={`${tab.kind}-tab`}>
      <Head tab={tab} />
      <div className="panel-tabs" role="tablist" aria-label={t("Panels")}>
        {panels.map((panel) => {
          const addedPanel = added.find((entry) => entry.id === panel.id);
          const count = addedPanel ? 0 : ownBadge(panel.id, document, tab.kind);
          return (
            <button key={panel.id} type="button" role="tab" aria-selected={panel.id === shown} className={panel.id === shown ? "panel-tab active" : "panel-tab"} data-testid={`place-panel-${panel.id}`} onClick={() => choose(panel.id)}>
              {t(panel.label)}
              {addedPanel ? <AddedBadge panel={addedPanel} collectionId={tab.collectionId} /> : count > 0 && <span className="panel-badge" data-testid="panel-badge">{count}</span>}
            </button>
          );
        })}
      </div>
      <div className="place-body" role="tabpanel" data-testid={`place-body-${shown}`}>
        {addedShown ? <addedShown.Panel collectionId={tab.collectionId} /> : <OwnPanel tab={tab} panel={shown} document={document} />}
      </div>
    </section>
  );
}
