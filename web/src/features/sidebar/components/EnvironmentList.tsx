// The environments section: the globals and each environment, with the menu entries whose features exist.
import type { MouseEvent } from "react";
import { translate } from "../../../i18n";
import { useUi, type MenuItem } from "../../../stores/ui";
import { useWorkspace } from "../../../stores/workspace";
import { openEnvironmentExport, type EnvironmentToExport } from "./EnvironmentExportDialog";

const menuOf = (environment: EnvironmentToExport): MenuItem[] => [
  { label: translate("Export…"), onSelect: () => openEnvironmentExport(environment) },
];

function EnvironmentRow({ environment, label }: { environment: EnvironmentToExport; label: string }) {
  const open = (event: MouseEvent) => {
    event.preventDefault();
    useUi.getState().openMenu(event, menuOf(environment));
  };
  return (
    <li className="environment-row" data-testid="environment-row" onContextMenu={open}>
      <span data-testid="environment-name">{label}</span>
      <button
        type="button"
        title={translate("More")}
        aria-label={translate("More")}
        data-testid="environment-more"
        onClick={(event) => useUi.getState().openMenu(event.currentTarget.getBoundingClientRect(), menuOf(environment))}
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
        <h2>{translate("Environments")}</h2>
      </header>
      <ul className="environment-list" data-testid="environment-list">
        {globals && <EnvironmentRow environment={{ id: globals.id, name: globals.name, isGlobal: true }} label={translate("Globals")} />}
        {environments.map((environment) => (
          <EnvironmentRow key={environment.id} environment={{ id: environment.id, name: environment.name, isGlobal: false }} label={environment.name} />
        ))}
      </ul>
    </>
  );
}
