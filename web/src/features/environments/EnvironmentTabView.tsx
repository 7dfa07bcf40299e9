// The tab of an environment or of the globals: its name, the active switch, Save and the variables.
import "./environments.css";
import { t } from "../../i18n";
import { isDirty, patchTab, saveTab, type Tab } from "../../stores/tabs";
import { useWorkspace } from "../../stores/workspace";
import { VariablesTable } from "./VariablesTable";

function ActiveButton({ envId }: { envId: string }) {
  const active = useWorkspace((state) => state.activeEnvId === envId);
  const toggle = () => useWorkspace.getState().setActiveEnv(active ? null : envId);
  return (
    <button type="button" data-testid="environment-active" className={active ? "primary" : ""} onClick={toggle}>
      {active ? t("Active") : t("Set active")}
    </button>
  );
}

export function EnvironmentTabView({ tab }: { tab: Tab }) {
  if (tab.kind !== "environment") return null;
  const rows = tab.draft;
  return (
    <section className="environment-tab" data-testid="environment-tab">
      <header className="environment-head">
        <span className="environment-kicker">{tab.isGlobal ? t("Global variables") : t("Environment")}</span>
        {tab.isGlobal ? (
          <h2 data-testid="environment-tab-name">{t("Globals")}</h2>
        ) : (
          <input aria-label={t("Name")} data-testid="environment-tab-name" value={tab.name} onChange={(event) => patchTab(tab.id, { name: event.target.value })} />
        )}
        {!tab.isGlobal && <ActiveButton envId={tab.envId} />}
        <button type="button" className="primary" data-testid="environment-save" disabled={!isDirty(tab)} onClick={() => void saveTab(tab.id)}>
          {t("Save")}
        </button>
      </header>
      <p className="environment-text">
        {tab.isGlobal
          ? t("Globals are visible from every collection. Collection variables and the active environment override them.")
          : t("When this environment is active, its variables override collection variables and globals.")}
      </p>
      <VariablesTable rows={rows} onChange={(next) => patchTab(tab.id, { draft: next })} />
    </section>
  );
}
