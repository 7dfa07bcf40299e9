// The environments section: the globals, then each environment with its active switch and menu.
import type { MouseEvent } from "react";
import type { Environment } from "../../../core/contract";
import { t, translate } from "../../../i18n";
import { activeTab, openEnvironment, useTabs } from "../../../stores/tabs";
import { useUi, type MenuItem } from "../../../stores/ui";
import { useWorkspace } from "../../../stores/workspace";
import { useVault } from "../../../stores/vault";
import { useRunCommand } from "../../../ui/slots";
import { deleteEnvironment, duplicateEnvironment, newEnvironment, renameEnvironment, toggleActive } from "../environmentActions";
import { openEnvironmentExport } from "./EnvironmentExportDialog";

const menuOf = (environment: Environment, active: boolean): MenuItem[] => [
  { label: active ? translate("Deactivate") : translate("Set active"), onSelect: () => toggleActive(environment.id) },
  { label: translate("Rename"), onSelect: () => void renameEnvironment(environment) },
  { label: translate("Duplicate"), onSelect: () => void duplicateEnvironment(environment) },
  { label: translate("Find and replace…"), onSelect: () => useUi.getState().openDialog("replace", { kind: "environment", id: environment.id }) },
  { label: translate("Export…"), onSelect: () => openEnvironmentExport(environment) },
  { separator: true },
  { label: translate("Delete"), danger: true, onSelect: () => void deleteEnvironment(environment) },
];

function useShownEnvId(): string | null {
  return useTabs((state) => {
    const tab = activeTab(state);
    return tab?.kind === "environment" ? tab.envId : null;
  });
}

function GlobalsRow({ globals }: { globals: Environment }) {
  const shown = useShownEnvId() === globals.id;
  const menu = (event: MouseEvent) => {
    event.preventDefault();
    useUi.getState().openMenu(event, [
      { label: translate("Find and replace…"), onSelect: () => useUi.getState().openDialog("replace", { kind: "environment", id: globals.id }) },
      { label: translate("Export…"), onSelect: () => openEnvironmentExport(globals) },
    ]);
  };
  return (
    <li className={`environment-row${shown ? " selected" : ""}`} data-testid="environment-row" onClick={() => openEnvironment(globals.id)} onContextMenu={menu}>
      <span data-testid="environment-name">{t("Globals")}</span>
      <span className="environment-count">{globals.variables.length}</span>
    </li>
  );
}

// The vault's secrets are this computer's, apart from every environment.
function VaultRow() {
  const count = useVault((state) => state.secrets.size);
  const run = useRunCommand();
  return (
    <li className="environment-row" data-testid="vault-row" onClick={() => run("vault")}>
      <span data-testid="environment-name">{t("Vault")}</span>
      <span className="environment-count" title={t("{count} secret|{count} secrets", { count })}>
        {count}
      </span>
    </li>
  );
}

function EnvironmentRow({ environment }: { environment: Environment }) {
  const active = useWorkspace((state) => state.activeEnvId === environment.id);
  const shown = useShownEnvId() === environment.id;
  const menu = (event: MouseEvent) => {
    event.preventDefault();
    useUi.getState().openMenu(event, menuOf(environment, active));
  };
  return (
    <li className={`environment-row${shown ? " selected" : ""}`} data-testid="environment-row" onClick={() => openEnvironment(environment.id)} onContextMenu={menu}>
      <button
        type="button"
        role="switch"
        aria-checked={active}
        data-testid="environment-switch"
        title={active ? t("Active environment (click to deactivate)") : t("Set as active environment")}
        className={`environment-switch${active ? " on" : ""}`}
        onClick={(event) => {
          event.stopPropagation();
          toggleActive(environment.id);
        }}
      >
        {active ? "●" : "○"}
      </button>
      <span data-testid="environment-name">{environment.name}</span>
      <span className="environment-count">{environment.variables.length}</span>
      <button
        type="button"
        title={t("More")}
        aria-label={t("More")}
        data-testid="environment-more"
        onClick={(event) => {
          event.stopPropagation();
          useUi.getState().openMenu(event.currentTarget.getBoundingClientRect(), menuOf(environment, active));
        }}
      >
        …
      </button>
    </li>
  );
}

export function EnvironmentList() {
  const { environments, globals } = useWorkspace((state) => ({ environments: state.environments, globals: state.globals }));
  return (
    <>
      <header className="panel-head">
        <h2>{t("Environments")}</h2>
        <button type="button" title={t("New environment")} aria-label={t("New environment")} data-testid="environment-new" onClick={() => void newEnvironment()}>
          +
        </button>
      </header>
      <ul className="environment-list" data-testid="environment-list">
        {globals && <GlobalsRow globals={globals} />}
        <VaultRow />
        {environments.length > 0 && <li className="environment-separator" role="separator" />}
        {environments.map((environment) => (
          <EnvironmentRow key={environment.id} environment={environment} />
        ))}
      </ul>
      {environments.length === 0 ? (
        <div className="environment-empty">
          <p>
            {t("An environment is a set of variables, for example {example} for a dev or a production server.", { example: "{{baseUrl}}" })}
          </p>
          <button type="button" onClick={() => void newEnvironment()}>
            {t("New environment")}
          </button>
        </div>
      ) : (
        <p className="environment-hint">{t("{count} environment. Click the circle to make one active.|{count} environments. Click the circle to make one active.", { count: environments.length })}</p>
      )}
    </>
  );
}
