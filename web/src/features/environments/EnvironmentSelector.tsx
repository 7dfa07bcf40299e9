// Right of the tab bar: the active environment's menu, and the "Variables in scope" panel.
import { useState, type MouseEvent } from "react";
import { t } from "../../i18n";
import { activeTab, useTabs } from "../../stores/tabs";
import { useUi, type MenuItem } from "../../stores/ui";
import { useWorkspace } from "../../stores/workspace";
import { ScopePanel } from "./ScopePanel";

function openEnvironmentMenu(event: MouseEvent<HTMLButtonElement>) {
  const { environments, activeEnvId, setActiveEnv } = useWorkspace.getState();
  const items: MenuItem[] = [
    { label: t("No environment"), checked: activeEnvId === null, onSelect: () => setActiveEnv(null) },
    ...(environments.length > 0 ? [{ separator: true } as const] : []),
    ...environments.map((environment) => ({ label: environment.name, checked: environment.id === activeEnvId, onSelect: () => setActiveEnv(environment.id) })),
    { separator: true },
    { label: t("Manage environments"), onSelect: () => useUi.getState().set({ section: "environments" }) },
  ];
  const box = event.currentTarget.getBoundingClientRect();
  useUi.getState().openMenu({ left: box.right, bottom: box.bottom }, items, { minWidth: 220, align: "right" });
}

export function EnvironmentSelector() {
  const name = useWorkspace((state) => state.environments.find((environment) => environment.id === state.activeEnvId)?.name ?? null);
  const collectionId = useTabs((state) => {
    const tab = activeTab(state);
    return tab && "collectionId" in tab ? tab.collectionId : null;
  });
  const [panelOpen, setPanelOpen] = useState(false);
  return (
    <div className="environment-selector" data-environment-selector="">
      <button type="button" className="environment-button" data-testid="environment-selector" title={t("Active environment")} onClick={openEnvironmentMenu}>
        {name ?? t("No environment")}
      </button>
      <button type="button" className={panelOpen ? "scope-toggle active" : "scope-toggle"} aria-pressed={panelOpen} data-testid="scope-toggle" title={t("Variables in scope")} onClick={() => setPanelOpen(!panelOpen)}>
        {"{ }"}
      </button>
      {panelOpen && <ScopePanel collectionId={collectionId} onClose={() => setPanelOpen(false)} />}
    </div>
  );
}
