// The import dialog: choose what to import, watch it run, review a merge, read the report.
import "./import.css";
import { useEffect } from "react";
import { t } from "../../i18n";
import { useUi } from "../../stores/ui";
import { Dialog } from "../../ui/Dialog";
import { ChooseStep } from "./ChooseStep";
import { Report } from "./ImportReport";
import { MergeReview } from "./MergeReview";
import { AccountFooter, AccountSteps } from "./postman/AccountSteps";
import { usePostmanAccount } from "./postman/store";
import { dialogNames, useImport } from "./store";

export function ImportDialog() {
  const open = useUi((state) => Boolean(state.dialogs[dialogNames.open]));
  const handedPaths = useUi((state) => state.dialogs[dialogNames.paths] as string[] | undefined);
  useEffect(() => {
    if (!handedPaths || handedPaths.length === 0) return;
    useUi.getState().closeDialog(dialogNames.paths);
    useUi.getState().openDialog(dialogNames.open, true);
    void useImport.getState().importPaths(handedPaths);
  }, [handedPaths]);
  return open ? <ImportBox /> : null;
}

const closeOrGoBack = () => useImport.getState().closeOrGoBack();
const closeImport = () => useImport.getState().close();

function ImportBox() {
  const step = useImport((state) => state.step);
  const downloading = usePostmanAccount((state) => state.busy);
  const busy = step.kind === "running" || step.kind === "merge" || downloading;
  return (
    <Dialog
      title={t("dialog::Import")}
      width={step.kind === "merge" ? 780 : 640}
      dismissable={step.kind !== "running" && !downloading}
      closeOnBackdrop={!busy}
      onClose={closeOrGoBack}
      testId="import-dialog"
      footer={<Footer />}
    >
      {step.kind === "choose" && <ChooseStep />}
      {step.kind === "account" && <AccountSteps />}
      {step.kind === "running" && (
        <p className="import-running" data-testid="import-running">
          {t("Importing…")} {step.total > 0 && `${step.done} / ${step.total}`}
        </p>
      )}
      {step.kind === "error" && <p className="error-text" data-testid="import-error">{t("The import failed: {error}", { error: step.message })}</p>}
      {step.kind === "merge" && <MergeReview plans={step.plans} decisions={step.decisions} />}
      {step.kind === "done" && <Report report={step.report} />}
    </Dialog>
  );
}

function Footer() {
  const step = useImport((state) => state.step);
  const back = () => useImport.getState().backToChoose();
  if (step.kind === "merge")
    return (
      <>
        <button type="button" onClick={closeImport}>{t("Cancel")}</button>
        <button type="button" className="primary" data-testid="import-apply" onClick={() => void useImport.getState().applyMerge()}>{t("Import")}</button>
      </>
    );
  if (step.kind === "account") return <AccountFooter />;
  if (step.kind === "error") return <button type="button" onClick={back}>{t("Try again")}</button>;
  if (step.kind === "done")
    return (
      <>
        <button type="button" onClick={back}>{t("Import more")}</button>
        <button type="button" className="primary" onClick={closeImport}>{t("Done")}</button>
      </>
    );
  return null;
}
