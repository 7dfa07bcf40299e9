// "Export environment": the choice of writing secret values, off unless the user turns it on.
import { useState } from "react";
import { translate } from "../../../i18n";
import { useUi } from "../../../stores/ui";
import { Dialog } from "../../../ui/Dialog";
import { Switch } from "../../../ui/controls";
import { exportEnvironment } from "../exportActions";

export interface EnvironmentToExport {
  id: string;
  name: string;
  isGlobal: boolean;
}

export const environmentExportDialog = "environmentExport";

export function openEnvironmentExport(environment: EnvironmentToExport): void {
  useUi.getState().openDialog(environmentExportDialog, environment);
}

function ExportForm({ environment, onClose }: { environment: EnvironmentToExport; onClose: () => void }) {
  const [includeSecrets, setIncludeSecrets] = useState(false);
  const run = () => {
    onClose();
    void exportEnvironment(environment.id, environment.name, environment.isGlobal, includeSecrets);
  };
  return (
    <Dialog
      title={translate("Export environment")}
      onClose={onClose}
      testId="environment-export"
      footer={
        <>
          <button type="button" onClick={onClose}>{translate("Cancel")}</button>
          <button type="button" className="primary" data-testid="environment-export-run" onClick={run}>{translate("Export…")}</button>
        </>
      }
    >
      <p>{environment.isGlobal ? translate("Globals") : environment.name}</p>
      <Switch label={translate("Include secret values")} checked={includeSecrets} onChange={setIncludeSecrets} testId="environment-export-secrets" />
      <p className="muted">
        {translate(includeSecrets ? "Secret values are written into the file as they are: keep it safe." : "Secret variables are written with empty values.")}
      </p>
    </Dialog>
  );
}

export function EnvironmentExportDialog() {
  const environment = useUi((state) => state.dialogs[environmentExportDialog] as EnvironmentToExport | undefined);
  if (!environment) return null;
  return <ExportForm environment={environment} onClose={() => useUi.getState().closeDialog(environmentExportDialog)} />;
}
