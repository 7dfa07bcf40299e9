// The head of the collections panel: collapse all, the New menu and the import.
import type { MouseEvent } from "react";
import { translate } from "../../../i18n";
import { useUi } from "../../../stores/ui";
import { useWorkspace } from "../../../stores/workspace";
import { newRequest } from "../../../stores/tabs";
import { shortcutText } from "../../../ui/shortcuts";
import { newCollection } from "../actions";

function openNewMenu(event: MouseEvent<HTMLButtonElement>) {
  useUi.getState().openMenu(event.currentTarget.getBoundingClientRect(), [
    { label: translate("New request"), shortcut: shortcutText({ code: "KeyT" }), onSelect: () => void newRequest() },
    {
      label: translate("New WebSocket request"),
      onSelect: () => void newRequest({ protocol: "websocket", method: "WS" }),
    },
    { label: translate("New collection"), shortcut: shortcutText({ code: "KeyN", shift: true }), onSelect: () => void newCollection() },
  ]);
}

export function CollectionsHead() {
  const { hasCollections, anyExpanded } = useWorkspace((s) => ({
    hasCollections: s.collectionOrder.length > 0,
    anyExpanded: Object.keys(s.expanded).length > 0,
  }));
  return (
    <header className="panel-head">
      <h2>{translate("Collections")}</h2>
      {hasCollections && (
        <button
          type="button"
          title={translate("Collapse all")}
          aria-label={translate("Collapse all")}
          disabled={!anyExpanded}
          onClick={() => useWorkspace.getState().collapseAll()}
        >
          ⊟
        </button>
      )}
      <button type="button" data-testid="sidebar-new" title={translate("New")} aria-label={translate("New")} onClick={openNewMenu}>
        +
      </button>
      <button
        type="button"
        data-testid="sidebar-import"
        title={`${translate("Import…")} ${shortcutText({ code: "KeyO" })}`}
        aria-label={translate("Import…")}
        onClick={() => useUi.getState().openDialog("importOpen", true)}
      >
        ⤓
      </button>
    </header>
  );
}
