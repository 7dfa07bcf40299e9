// The panels a collection or folder tab draws itself: variables, auth, description and scripts.
import { t } from "../../i18n";
import { patchTab, type CollectionTab, type FolderTab } from "../../stores/tabs";
import type { CollectionDocument, FolderDocument, Scripts } from "../../requests/document";
import { CodeEditor } from "../../ui/code";
import { useAuthView, useVariablesTable } from "../../ui/slots";
import { DescriptionEditor } from "../../ui/DescriptionEditor";

type PlaceTab = CollectionTab | FolderTab;

// Every edit replaces the draft with the changed copy (and pins the tab).
const edit = (tab: PlaceTab, document: FolderDocument, change: Partial<CollectionDocument>) => patchTab(tab.id, { draft: { ...tab.draft, ...document, ...change } });

function VariablesPanel({ tab, document }: { tab: PlaceTab; document: CollectionDocument }) {
  const VariablesTable = useVariablesTable();
  return (
    <>
      <p className="note">{t("Collection variables are used by every request in this collection. An active environment overrides them; they override globals.")}</p>
      {VariablesTable && <VariablesTable rows={document.variables} collectionId={tab.collectionId} onChange={(variables) => edit(tab, document, { variables })} />}
    </>
  );
}

function AuthPanel({ tab }: { tab: PlaceTab }) {
  const AuthView = useAuthView();
  return (
    <>
      <p className="note">{tab.kind === "collection" ? t("Requests and folders set to “Inherit” use this auth.") : t("Requests in this folder set to “Inherit” use this auth.")}</p>
      <div data-testid="place-auth">{AuthView && <AuthView tab={tab} />}</div>
    </>
  );
}

function ScriptsPanel({ tab, document }: { tab: PlaceTab; document: FolderDocument }) {
  const change = (scripts: Scripts) => edit(tab, document, { scripts });
  const { scripts } = document;
  return (
    <div className="scripts-panel">
      <p className="note">
        {tab.kind === "collection"
          ? t("These run for every request in the collection, before the scripts of its folders and requests.")
          : t("These run for every request in the folder, before the request’s own scripts.")}
      </p>
      <h3 className="panel-heading">{t("Pre-request script")}</h3>
      <CodeEditor label={t("Pre-request script")} testId="script-prerequest" language="javascript" lineNumbers value={scripts.prerequest} onChange={(prerequest) => change({ ...scripts, prerequest })} />
      <h3 className="panel-heading">{t("Tests")}</h3>
      <CodeEditor label={t("Tests")} testId="script-test" language="javascript" lineNumbers value={scripts.test} onChange={(test) => change({ ...scripts, test })} />
    </div>
  );
}

export function OwnPanel({ tab, panel, document }: { tab: PlaceTab; panel: string; document: FolderDocument | CollectionDocument }) {
  switch (panel) {
    case "variables":
      return <VariablesPanel tab={tab} document={document as CollectionDocument} />;
    case "auth":
      return <AuthPanel tab={tab} />;
    case "overview":
      return (
        <DescriptionEditor
          text={document.description}
          testId="place-description"
          placeholder={tab.kind === "collection" ? t("What is this collection about?") : t("What is in this folder?")}
          onChange={(description) => edit(tab, document, { description })}
        />
      );
    case "scripts":
      return <ScriptsPanel tab={tab} document={document} />;
    default:
      return null;
  }
}
