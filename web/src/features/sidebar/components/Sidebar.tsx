// The sidebar: the activity bar and the panel of the chosen section.
import "../sidebar.css";
import { deferText, translate } from "../../../i18n";
import { useUi } from "../../../stores/ui";
import { shortcutText } from "../../../ui/shortcuts";
import { useSidebarSections } from "../../../ui/slots";
import { ActivityBar, notBuiltText } from "./ActivityBar";
import { CollectionTree } from "./CollectionTree";
import { EnvironmentList } from "./EnvironmentList";
import { CollectionsHead } from "./PanelHead";

const sectionTitles = { environments: deferText("Environments"), history: deferText("History"), load: deferText("Load tests") };

// Opens the command palette, the same as its shortcut.
function SearchLine() {
  return (
    <button type="button" className="sidebar-search" data-testid="sidebar-search" onClick={() => useUi.getState().openDialog("palette", true)}>
      <span>{translate("Search requests")}</span>
      <kbd>{shortcutText({ code: "KeyK" })}</kbd>
    </button>
  );
}

function SectionPanel() {
  const section = useUi((s) => s.section);
  const Section = useSidebarSections()[section];
  if (section === "collections") {
    return (
      <>
        <CollectionsHead />
        <SearchLine />
        <CollectionTree />
      </>
    );
  }
  if (section === "environments") return <EnvironmentList />;
  if (Section) return <Section />;
  // A section kept from before whose feature is not in this version.
  return (
    <>
      <header className="panel-head">
        <h2>{translate(sectionTitles[section])}</h2>
      </header>
      <p className="section-unavailable" data-testid="section-unavailable">
        {translate(notBuiltText)}
      </p>
    </>
  );
}

export function Sidebar() {
  return (
    <div className="sidebar-frame" data-testid="sidebar">
      <ActivityBar />
      <section className="sidebar-panel">
        <SectionPanel />
      </section>
    </div>
  );
}
