// The column of section buttons at the window's left edge.
import { useMemo } from "react";
import { deferText, translate } from "../../../i18n";
import { useUi, type Section } from "../../../stores/ui";
import { useWorkspace } from "../../../stores/workspace";
import { useActivityItems, useSidebarSections } from "../../../ui/slots";
import { requestCounts } from "../model/treeRows";

const sectionButtons: { section: Section; label: string; icon: string }[] = [
  { section: "collections", label: deferText("Collections"), icon: "▤" },
  { section: "environments", label: deferText("Environments"), icon: "◎" },
  { section: "history", label: deferText("History"), icon: "↺" },
  { section: "load", label: deferText("Load tests"), icon: "≋" },
];

// Collections and environments are the sidebar's own; the other sections come with their features.
const ownSections = new Set<Section>(["collections", "environments"]);
export const notBuiltText = deferText("Load tests are not available in this version.");

function collectionsTooltip(collections: number, requests: number): string {
  return [
    translate("Collections"),
    translate("{count} collection|{count} collections", { count: collections }),
    translate("{count} request|{count} requests", { count: requests }),
  ].join(" · ");
}

export function ActivityBar() {
  const section = useUi((s) => s.section);
  const activityItems = useActivityItems();
  const sections = useSidebarSections();
  const { collections, items } = useWorkspace((s) => ({ collections: s.collectionOrder.length, items: s.items }));
  const requests = useMemo(() => {
    let total = 0;
    for (const count of requestCounts(items).values()) total += count;
    return total;
  }, [items]);
  return (
    <nav className="activity-bar" aria-label={translate("Sections")}>
      <div className="activity-head" data-drag-region />
      {sectionButtons.map(({ section: id, label, icon }) => {
        const available = ownSections.has(id) || Boolean(sections[id]);
        const title = id === "collections" ? collectionsTooltip(collections, requests) : available ? translate(label) : translate(notBuiltText);
        return (
          <button
            key={id}
            type="button"
            className={`activity-button${section === id ? " active" : ""}${available ? "" : " unavailable"}`}
            title={title}
            aria-label={translate(label)}
            aria-pressed={section === id}
            aria-disabled={!available}
            data-testid={`section-${id}`}
            onClick={() => available && useUi.getState().set({ section: id })}
          >
            {icon}
          </button>
        );
      })}
      <span className="activity-spacer" />
      {activityItems.map((Item, index) => (
        <Item key={index} />
      ))}
      <button
        type="button"
        className="activity-button"
        title={translate("Settings")}
        aria-label={translate("Settings")}
        onClick={() => useUi.getState().openSettings()}
      >
        ⚙
      </button>
    </nav>
  );
}
